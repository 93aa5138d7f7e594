// The source that the shared precompiled header of the window libraries is built with; it
// holds nothing of its own.
