/*
 * Opens a file in a non-modal window that deletes itself when closed. HTML pages go to a text
 * browser that follows links; any other file is read as bytes, converted from Windows-1251 and
 * shown read-only, limited to its last 8 MiB. ViewerWindow builds the common frame, and
 * ShowInOwnViewer picks the content widget by extension. It returns false, opening nothing, when
 * the path is not a regular file or cannot be read.
 */
#include "app/ui/OwnFileViewer.h"

#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>
#include <string>

#include "common/Cp1251.h"

namespace miradel {
namespace {

// The office's logs grow for years; the viewer shows their last part.
constexpr std::streamoff kMaxShownBytes = 8 * 1024 * 1024;

// The window belongs to `parent` through Qt parenting, and WA_DeleteOnClose frees it on close. The
// empty layout is installed here so callers can add their widget through layout().
QDialog* ViewerWindow(const QString& title, QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setModal(false);
    window->resize(760, 560);  // fits a 1024×768 screen with the panel and the frame
    new QVBoxLayout(window);
    return window;
}

}  // namespace

bool ShowInOwnViewer(const std::filesystem::path& file, QWidget* parent) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    const std::string extension = file.extension().string();
    // The comparison is case-sensitive, so ".HTML" or ".Htm" opens as text.
    if (extension == ".html" || extension == ".htm") {
        QDialog* window = ViewerWindow("Справка", parent);
        auto* browser = new QTextBrowser(window);
        browser->setOpenLinks(true);
        browser->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        window->layout()->addWidget(browser);
        window->show();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Example: for a 10 MiB file the read starts at 2 MiB and takes the last 8 MiB; the first
    // shown line may then be cut. Smaller files are read from 0.
    in.seekg(size > kMaxShownBytes ? size - kMaxShownBytes : 0);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Reading to the end sets eof and fail, which is expected; only bad() counts as a read
    // failure.
    if (in.bad()) {
        return false;
    }
    QDialog* window = ViewerWindow(QString::fromStdString(file.filename().string()), parent);
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(QString::fromStdString(Cp1251ToUtf8(bytes)));
    text->moveCursor(QTextCursor::End);  // the newest lines first in sight
    window->layout()->addWidget(text);
    window->show();
    return true;
}

}  // namespace miradel
