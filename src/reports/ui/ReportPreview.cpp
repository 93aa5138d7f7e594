#include "reports/ui/ReportPreview.h"

#include <QDate>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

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

}  // namespace miradel
