/*
 * Reads, writes and applies printer.cfg, a key = value file that chooses the raw printer backend.
 * Parsing goes line by line and is lenient: each bad line adds a numbered message to problems and
 * leaves the value it had. A later line overrides an earlier one with the same key.
 * FormatPrinterConfig writes the keys back, SavePrinterConfig refuses values that the parser would
 * alter and replaces the file atomically, and MakePrinterBackend builds a CUPS, device-file or
 * spool-folder backend, with relative paths taken from the working folder.
 */
#include "printing/raw/PrinterConfig.h"

#include <fmt/format.h>

#include <charconv>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "printing/raw/CupsBackend.h"
#include "printing/raw/DeviceFileBackend.h"
#include "printing/raw/SpoolFolderBackend.h"

namespace miradel {

namespace {

std::string_view Trim(std::string_view s) {
    // Trimming the carriage return lets files with CRLF line ends parse like LF ones.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Only ASCII A–Z fold, so "CUPS" matches "cups"; other bytes, including UTF-8 text, pass
        // unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

PrinterConfigLoad ParsePrinterConfig(const std::string& text) {
    PrinterConfigLoad load;
    PrinterConfig& c = load.config;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    // Using <= reads a last line that has no newline; text ending in "\n" yields one more empty
    // line, which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        // After the last line pos becomes size + 1, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // A line is a comment only when # comes first after trimming; in "target = lp # note" the
        // value is "lp # note".
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // lineNo counts blank and comment lines too, so each message names the line as the file
        // numbers it.
        const auto problem = [&](std::string what) {
            load.problems.push_back(fmt::format("printer.cfg, строка {}: {}", lineNo, what));
        };
        // The first '=' splits the line, so a value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem("ожидается строка вида ключ = значение");
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key == "backend") {
            const std::string v = Lower(value);
            if (v == "cups") {
                c.kind = PrinterKind::kCups;
            } else if (v == "device") {
                c.kind = PrinterKind::kDevice;
            } else if (v == "spool") {
                c.kind = PrinterKind::kSpool;
            } else {
                problem(fmt::format(
                    "неизвестное значение backend \"{}\" (допустимы cups, device, spool)", value));
            }
        } else if (key == "target") {
            // Target and server keep their case; an empty target is accepted.
            c.target = value;
        } else if (key == "server") {
            c.server = value;
        } else if (key == "encoding") {
            const std::string v = Lower(value);
            if (v == "cp1251" || v == "windows-1251") {
                c.encoding = PrinterEncoding::kCp1251;
            } else if (v == "cp866") {
                c.encoding = PrinterEncoding::kCp866;
            } else {
                problem(fmt::format(
                    "неизвестное значение encoding \"{}\" (допустимы cp1251, cp866)", value));
            }
        } else if (key == "timeout") {
            int seconds = 0;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole value must be digits in range: "30" is taken, while "30s", "0", "121" and
            // "+5" are refused.
            if (ec != std::errc() || ptr != value.data() + value.size() ||
                seconds < kMinPrinterTimeout || seconds > kMaxPrinterTimeout) {
                problem(fmt::format("timeout должен быть целым числом секунд от {} до {}",
                                    kMinPrinterTimeout, kMaxPrinterTimeout));
            } else {
                c.timeoutSeconds = seconds;
            }
        } else {
            problem(fmt::format("неизвестный ключ \"{}\"", key));
        }
    }
    // Checked after all lines, so backend and target may appear in either order.
    if (c.kind != PrinterKind::kCups && c.target.empty()) {
        load.problems.push_back(
            c.kind == PrinterKind::kDevice
                ? "printer.cfg: при backend = device в target нужно указать файл устройства"
                : "printer.cfg: при backend = spool в target нужно указать папку очереди");
    }
    return load;
}

PrinterConfigLoad LoadPrinterConfig(const std::filesystem::path& folder) {
    const FileRead file = ReadRegularFile(folder / kPrinterCfgName, kPrinterCfgBound);
    if (file.Missing()) {
        return {};
    }
    if (!file.Ok()) {
        PrinterConfigLoad load;
        // When the file cannot be read, the defaults are used and this is the only problem.
        load.problems.push_back(file.message + "; используется принтер по умолчанию");
        return load;
    }
    return ParsePrinterConfig(std::string(file.Text()));
}

namespace {

const char* KindWord(PrinterKind kind) {
    switch (kind) {
        case PrinterKind::kDevice:
            return "device";
        case PrinterKind::kSpool:
            return "spool";
        case PrinterKind::kCups:
            break;
    }
    return "cups";
}

// A value the file keeps as it is: one line, nothing that reading would trim away.
bool Storable(std::string_view value) {
    // " lp" and "a\nb" are refused, because reading would trim the first and split the second.
    return value.find_first_of("\r\n") == std::string_view::npos && Trim(value) == value;
}

}  // namespace

std::string FormatPrinterConfig(const PrinterConfig& config) {
    // This comment line is skipped when the file is read back.
    std::string text = "# Принтер для чеков, задается в окне \"Setup Printer\".\n";
    text += fmt::format("backend = {}\n", KindWord(config.kind));
    // Target is always written; "target = " reads back as an empty target.
    text += fmt::format("target = {}\n", config.target);
    if (!config.server.empty()) {
        text += fmt::format("server = {}\n", config.server);
    }
    // Any encoding other than cp866 is written as cp1251.
    text += fmt::format("encoding = {}\n",
                        config.encoding == PrinterEncoding::kCp866 ? "cp866" : "cp1251");
    text += fmt::format("timeout = {}\n", config.timeoutSeconds);
    return text;
}

std::string SavePrinterConfig(const PrinterConfig& config, const std::filesystem::path& folder) {
    if (!Storable(config.target) || !Storable(config.server)) {
        return "printer.cfg: target и server должны быть одной строкой без пробелов в начале и "
               "в конце";
    }
    // Same range as the parser accepts, so a saved file always reads back without a problem.
    if (config.timeoutSeconds < kMinPrinterTimeout || config.timeoutSeconds > kMaxPrinterTimeout) {
        return fmt::format("printer.cfg: timeout должен быть целым числом секунд от {} до {}",
                           kMinPrinterTimeout, kMaxPrinterTimeout);
    }
    const std::string text = FormatPrinterConfig(config);
    // Returns WriteFileAtomically's result as the error text.
    return WriteFileAtomically(folder / kPrinterCfgName,
                               reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::unique_ptr<RawPrinterBackend> MakePrinterBackend(const PrinterConfig& config,
                                                      const std::filesystem::path& folder) {
    const auto local = [&](const std::string& target) {
        if (target.empty()) {
            return std::filesystem::path();  // the backend reports the missing target
        }
        const std::filesystem::path p(target);
        // With folder /srv/office, "spool/out" becomes /srv/office/spool/out, while "/dev/usb/lp0"
        // stays as it is.
        return p.is_absolute() ? p : folder / p;
    };
    // For example, 10 seconds gives 10000 ms; at most 120000 for the 120-second limit.
    const int timeoutMs = config.timeoutSeconds * 1000;
    switch (config.kind) {
        case PrinterKind::kDevice:
            return std::make_unique<DeviceFileBackend>(local(config.target), timeoutMs);
        case PrinterKind::kSpool:
            return std::make_unique<SpoolFolderBackend>(local(config.target));
        case PrinterKind::kCups:
            break;
    }
    // Reached for kCups and for any value that no case above matched.
    return std::make_unique<CupsBackend>(CupsSettings{config.target, config.server, timeoutMs});
}

}  // namespace miradel
