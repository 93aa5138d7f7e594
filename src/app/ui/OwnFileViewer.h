#pragma once
// The program's own viewers, for a PC without a desktop launcher (no browser, no text editor):
// help pages in a text browser, logs as text. Each opens as a window of its own beside the
// main one and goes when closed.
#include <filesystem>

class QWidget;

namespace miradel {

// Shows `file` in the program's own window: an HTML page in the help browser, any other file
// as Windows-1251 text. False when the file cannot be read.
bool ShowInOwnViewer(const std::filesystem::path& file, QWidget* parent);

}  // namespace miradel
