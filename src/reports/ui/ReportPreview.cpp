#include "reports/ui/ReportPreview.h"

#include <QApplication>
#include <QDate>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <cstdio>

#include "reports/SummaryDocument.h"

namespace miradel {

namespace {

void SetUp(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    printer.setDocName(QString::fromUtf8(kSummaryDocumentTitle));
}

void Render(const std::vector<CallRecord>& rows, QPrinter& printer) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(
        CallSummaryHtml(rows, QDate::currentDate().toString("dd.MM.yyyy").toStdString())));
    // Printed with the document's own layout: QTextDocument numbers the pages in the footer.
    document.print(&printer);
}

}  // namespace

void ShowCallSummaryPreview(const std::vector<CallRecord>& rows, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    SetUp(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QString::fromUtf8(kSummaryDocumentTitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&rows](QPrinter* target) { Render(rows, *target); });
    preview.exec();
}

bool WriteCallSummaryPdf(const std::vector<CallRecord>& rows, const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    SetUp(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    Render(rows, printer);
    return printer.printerState() != QPrinter::Error;
}

SummaryPdfWriter ProgramPdfWriter() {
    return {
        [](const std::vector<CallRecord>& rows, const std::filesystem::path& file) -> std::string {
            if (QCoreApplication::instance() == nullptr) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
                // The headless office's output is its protocol: the toolkit's own warnings (no
                // runtime folder, no fonts' cache) have no place in it; only a failure is told.
                qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                          const QString& message) {
                    if (type == QtCriticalMsg || type == QtFatalMsg) {
                        std::fprintf(stderr, "note: Qt: %s\n", message.toLocal8Bit().constData());
                    }
                });
                static int argc = 1;
                static char name[] = "miradel";
                static char* argv[] = {name, nullptr};
                // Kept to the end of the process, as every application object of the program.
                static auto* app = new QApplication(argc, argv);
                (void)app;
            }
            return WriteCallSummaryPdf(rows, QString::fromStdString(file.string()))
                       ? std::string()
                       : "cannot write " + file.string();
        }};
}

}  // namespace miradel
