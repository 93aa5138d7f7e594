// The source that the shared precompiled header of the test programs is built with; it holds
// nothing of its own.
