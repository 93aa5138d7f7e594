#pragma once
// The fax receipt of the plain receipt printer: the 8 texts of entfax.cfg (line 1 the heading
// and closing line, lines 2 to 8 the labels of the fax's number, operator, pages, reception
// time, sum, date and time), each value written over its label at its column.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Money.h"
#include "printing/DataCheck.h"
#include "printing/raw/LineComposer.h"
#include "state/AppConfig.h"
#include "state/FixedLineFile.h"
#include "state/LoadError.h"
#include "store/FaxRecords.h"

namespace miradel {

inline constexpr const char* kEntfaxCfgName = "entfax.cfg";
inline constexpr std::size_t kEntfaxLines = 8;

struct FaxReceiptTexts {
    std::vector<std::string> lines = std::vector<std::string>(kEntfaxLines);
};

// "Error open entfax.cfg" when the file is missing or holds fewer than 8 lines.
std::optional<LoadError> LoadFaxReceiptTexts(const std::filesystem::path& folder,
                                             FaxReceiptTexts& out);

// The receipt's lines, then its "Протяжка" feed lines. `paid` is what the till took for it
// (the pages at the price of the settlement), which the receipt shows as its sum.
std::vector<std::string> ComposeFaxReceipt(const FaxReceiptTexts& texts, const FaxRecord& fax,
                                           Money paid, const ReceiptLayout& layout);

inline constexpr const char* kRepfaxCfgName = "repfax.cfg";

// The report's templates: title, the period (two texts: the dates as typed), the paid count
// (an integer), their total (a text), the closing line.
struct FaxReportTexts {
    std::vector<std::string> lines = std::vector<std::string>(5);
};
// "Error load Repfax.cfg" when the file is missing or holds fewer than 5 lines; a template
// that does not take its values is refused with the same text and why.
std::optional<LoadError> LoadFaxReportTexts(const std::filesystem::path& folder,
                                            FaxReportTexts& out);
// The printout: title, the office's organisation line (receipt text 15), period, count, total
// and the closing line.
std::vector<std::string> ComposeFaxReport(const FaxReportTexts& texts,
                                          const std::string& organisation, const std::string& from,
                                          const std::string& to, int paid, Money total);

// The fiscal check of a fax settlement for the register `device` (kReceiptMercury130F or
// kReceiptMercury1141F): "FAX" sold by its pages, paid with the sum the till took.
CheckQueue FaxCheckDocument(const FaxRecord& fax, Money paid, Money pagePrice,
                            const AppConfigData& config, const ReceiptTexts& texts, int device);

}  // namespace miradel
