#pragma once
// The advance and settlement receipts of the advance booths, on the printer the office uses
// ("Чеки и отчеты на"): the plain receipt printer gets a whole job handed to its printing
// thread; the fiscal registers get their print records queued, one document at a time. The
// booth engine never waits for paper.

#include "booths/BoothServices.h"
#include "common/Clock.h"
#include "printing/DataCheck.h"
#include "printing/raw/BoothReceipts.h"
#include "printing/raw/PrinterText.h"
#include "printing/raw/RawPrintJob.h"
#include "state/AppConfig.h"
#include "state/FixedLineFile.h"

namespace miradel {

class PrintJobQueue;
class PrintQueue;

// The device the booth's receipts go to: "Чеки и отчеты на", or the plain printer for a kind
// that prints only there (the remote line).
int ReceiptDeviceFor(const BoothSnapshot& booth, const AppConfig& config);

class BoothReceiptPrinter final : public BoothReceipts {
  public:
    struct Dependencies {
        const ReceiptTexts& texts;
        AppConfig& config;
        const Clock& clock;
        PrintJobQueue* plainPrinter;  // may be null: nothing is printed on paper
        PrintQueue* fiscalQueue;      // may be null: nothing goes to a register
        PrinterEncoding encoding = PrinterEncoding::kCp1251;
    };

    explicit BoothReceiptPrinter(Dependencies deps) : d_(deps) {}

    void PrintAdvanceReceipt(const BoothSnapshot& booth) override;
    void PrintSettlementReceipt(const BoothSnapshot& booth) override;

    // The fiscal documents, for tests and the receipt lookup.
    CheckQueue AdvanceDocument(const BoothSnapshot& booth, int device) const;
    CheckQueue SettlementDocument(const BoothSnapshot& booth, int device) const;

  private:
    // The job goes with what it is, so that a failed one can be named and printed again.
    void PrintOnPaper(std::vector<std::string> lines, RawJobKind kind, const BoothSnapshot& booth);

    Dependencies d_;
};

}  // namespace miradel
