/*
 * Shows the lines an AppLogViewer holds in a list, with a clear button that empties the viewer and
 * refills the list and a close button that accepts the dialog. The finished handler closes the
 * viewer and empties the list, whatever way the dialog ends. ShowRows always rebuilds the list
 * from the viewer's current rows.
 */
#include "app/ui/AppLogWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/Modality.h"

namespace miradel {

AppLogWindow::AppLogWindow(AppLogViewer& viewer, QWidget* parent)
    : QDialog(parent), viewer_(viewer), rows_(new QListWidget(this)) {
    setWindowTitle(QString::fromUtf8(kAppLogCaption));
    MakeModalToOwner(*this);
    resize(600, 400);
    auto* clear = new QPushButton(QString::fromUtf8(kAppLogClearButton), this);
    auto* close = new QPushButton(QString::fromUtf8(kAppLogCloseButton), this);
    for (QPushButton* b : {clear, close}) {
        // With auto-default off, Enter does not press whichever of the two buttons has focus, so a
        // stray Enter neither deletes the log nor closes the window.
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows_, 1);
    layout->addLayout(buttons);

    connect(clear, &QPushButton::clicked, this, [this] {
        viewer_.Clear();
        ShowRows();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // However the window is closed, the loaded lines are let go.
    connect(this, &QDialog::finished, this, [this] {
        viewer_.Close();
        rows_->clear();
    });
    ShowRows();
}

void AppLogWindow::ShowRows() {
    // Emptying the list first keeps a second call, as after Clear, from appending to the rows
    // already shown.
    rows_->clear();
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(viewer_.Rows().size()));
    for (const std::string& row : viewer_.Rows()) {
        rows.append(QString::fromStdString(row));
    }
    rows_->addItems(rows);
}

}  // namespace miradel
