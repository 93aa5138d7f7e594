#pragma once
// What the report windows reach of the office: the clock, app.cfg, the operator log, the call
// records, the plain printer and the texts of their printouts. Nothing else.

#include <cstdint>
#include <functional>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "printing/PrintQueue.h"
#include "printing/raw/PrintJobQueue.h"
#include "printing/raw/PrinterText.h"
#include "reports/CallRecords.h"
#include "reports/ReportFiles.h"
#include "reports/SummaryPdf.h"
#include "state/AppConfig.h"
#include "state/FixedLineFile.h"

namespace miradel {

struct ReportServices {
    const Clock& clock;
    AppConfig& config;
    OperatorLogSink& operatorLog;
    // The INFO rows of a query (StoreError when the store fails).
    std::function<std::vector<CallRecord>(const CallQuery&)> readCalls;
    const ReceiptTexts& receiptTexts;
    const SummaryTexts& summaryTexts;
    const std::vector<ReportDirection>& directions;
    const ReportTexts& reportTexts;
    // The plain printer and its code page; null when the office has none.
    PrintJobQueue* printer = nullptr;
    PrinterEncoding encoding = PrinterEncoding::kCp1251;
    // The fiscal register's queue and whether its worker runs (reports as text documents).
    PrintQueue* fiscalQueue = nullptr;
    std::function<bool()> fiscalRunning;
    // Receipt lookup for a receipt number; empty while the office has none.
    std::function<void(int32_t ticket)> receiptLookup;
    // The formatted summary as PDF; null where the program has none.
    const SummaryPdfWriter* pdf = nullptr;
};

}  // namespace miradel
