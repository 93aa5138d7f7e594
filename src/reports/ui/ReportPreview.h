#pragma once
// The call summary's formatted report: a print preview (Qt Print Support) on A4 with 10 mm
// margins and page numbers, from which it prints to any printer or saves a PDF; and the same
// pages written straight to a PDF file.
#include <QString>
#include <vector>

#include "reports/CallRecords.h"
#include "reports/SummaryPdf.h"

class QWidget;

namespace miradel {

void ShowCallSummaryPreview(const std::vector<CallRecord>& rows, QWidget* parent);
// The pages as a PDF file; false when it cannot be written.
bool WriteCallSummaryPdf(const std::vector<CallRecord>& rows, const QString& file);

// The writer the program offers the office: the pages written on the calling thread (the
// window thread, or the headless office's command thread, the program's first). Without an
// application object yet (the headless office), one is made on the offscreen platform and kept.
SummaryPdfWriter ProgramPdfWriter();

}  // namespace miradel
