#pragma once
// The report windows' text files, read once at start-up (Windows-1251, LF or CR LF):
//   rkabin.cfg  - the call summary listing: line 1 and line 2 head it, line 2 closes it, line 3
//                 is a template with one %s for the operator number;
//   report.cfg  - the office report's directions, one a line: a prefix of the dialled number
//                 ("*" matches every number) and a name; a name beginning with '+' carries its
//                 totals into the next direction's row;
//   repstr.cfg  - the office report's 14 texts (headings, criteria lines, register texts).

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/LoadError.h"

namespace miradel {

inline constexpr const char* kRkabinCfgName = "rkabin.cfg";
inline constexpr const char* kReportCfgName = "report.cfg";
inline constexpr const char* kRepstrCfgName = "repstr.cfg";

// rkabin.cfg. Lines missing at the end of the file are empty.
struct SummaryTexts {
    std::array<std::string, 3> lines;
    const std::string& Line(std::size_t n) const;  // 1..3; empty otherwise
};

struct ReportDirection {
    std::string prefix;  // "*" for every number
    std::string name;    // as shown: without the line end
    bool CarriesOver() const { return !name.empty() && name.front() == '+'; }
    bool Matches(std::string_view dialled) const;
    friend bool operator==(const ReportDirection&, const ReportDirection&) = default;
};

// repstr.cfg. Lines missing at the end of the file are empty.
struct ReportTexts {
    std::array<std::string, 14> lines;
    const std::string& Line(std::size_t n) const;  // 1..14; empty otherwise
};

// The directions of report.cfg's text (Windows-1251 bytes), in file order: the first word of a
// line is the prefix, the second the name; a line without two words is skipped.
std::vector<ReportDirection> ParseReportDirections(std::string_view bytes);
// The first direction in file order whose prefix is "*" or begins the number; nullopt: none.
std::optional<std::size_t> DirectionOf(const std::vector<ReportDirection>& directions,
                                       std::string_view dialled);

struct ReportFilesLoad {
    SummaryTexts summary;
    std::vector<ReportDirection> directions;
    ReportTexts report;
    std::optional<LoadError> error;  // "Error open rkabin.cfg", "Error load Report.cfg" ...
    std::vector<std::string> warnings;
    // The templates whose %s would not be filled as meant, for the engineer.
};

// Reads the three files of the folder, in the order rkabin.cfg, report.cfg, repstr.cfg; the
// first that cannot be read is the error. A template that does not fit its value is still
// used (the filler prints what it cannot fill as text) and noted among the warnings.
ReportFilesLoad LoadReportFiles(const std::filesystem::path& folder);

// report.cfg is a short list; anything larger is not one.
inline constexpr std::size_t kReportCfgBound = 256 * 1024;

}  // namespace miradel
