// Меркурий 114.1Ф emulator: a component plug-in that prints on a tape file and keeps the
// register's state in files of the working folder (m114f-emu.state, m114f-emu.tape,
// m114f-emu.ctl).
//
// A fiscal document is laid out by the line and column of each part and printed when it is
// closed; non-fiscal lines and reports print at once. Register faults (offline, paper, the
// "fail" rules) raise OnPrinterError first, so the operator may have them retried; refused
// operations (no open document, not supported) fail at once. Completed documents (closed
// checks, ended non-fiscal documents, reports, printed day openings, copies) are counted; a
// lost answer after one of them (drop-after-print) fails with "ККМ не отвечает" at once.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "EmuSupport.h"
#include "printing/FiscalDriverAbi.h"

namespace miradel::emu {
namespace {

// Component error codes.
constexpr int32_t kNotOpen = 2;            // "Соединение не открыто"
// Returned by Open when the connection cannot open, passed to FaultControl as the offline code,
// and returned by Completed when a printed document's answer is dropped.
constexpr int32_t kNoAnswer = 3;           // "ККМ не отвечает"
constexpr int32_t kNotSupportedByEcr = 6;  // "Опер. не поддер. ККМ"
constexpr int32_t kTooManyItems = 7;       // "Слишком много позиций"
constexpr int32_t kNoFiscalDoc = 8;        // "Нет откр. фиск. док."
constexpr int32_t kFiscalDocOpen = 9;      // "Фиск. док. уже откр."
constexpr int32_t kNotAllowed = 10;        // "Операция не допустима"
constexpr int32_t kNotSupported = 11;      // "Операция не поддер."
constexpr int32_t kBadArgument = 14;       // "Неверный аргумент"
constexpr int32_t kEcrError = 18;          // "Ошибка ККМ"
// Passed to FaultControl as the paper-out extended code, alongside kEcrError as the main paper-out
// code.
constexpr int32_t kPaperOutExtended = 3;

// Kept in the state file under "doc_kind", so a document left open survives a restart of the
// process; a missing key reads as kDocNone.
constexpr int kDocNone = 0;
constexpr int kDocFiscal = 1;
constexpr int kDocNonFiscal = 2;
constexpr int32_t kMaxLine = 200;

// Widths are counted in UTF-8 characters, not bytes, so Cyrillic text lines up. For example,
// "ИТОГ" (4) and "=12.34" (6) get 22 spaces, giving 32 characters. When the two parts already fill
// the width or go past it, exactly one space separates them.
std::string Padded(std::string left, const std::string& right, std::size_t width = 32) {
    const std::size_t used = Utf8Chars(left) + Utf8Chars(right);
    left.append(used < width ? width - used : 1, ' ');
    return left + right;
}

// Converts the driver's currency units to hundredths, rounding half away from zero on both signs.
// The division needs MIRADEL_M114_CURRENCY_SCALE to be at least 100. For example, with a step of
// 100 units per hundredth, 12345 becomes 123 and -12350 becomes -124.
int64_t CurrencyToHundredths(int64_t parts) {
    const int64_t scale = MIRADEL_M114_CURRENCY_SCALE / 100;
    return parts >= 0 ? (parts + scale / 2) / scale : -((-parts + scale / 2) / scale);
}

// The value is cast to long long to match %lld. The output is cut off at 63 bytes.
std::string Numbered(const char* format, int64_t value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    return text;
}

// The object behind the opaque MiradelM114 handle. Everything a register would remember lives in
// state_ and is saved after each change, so a restarted process finds the same register. Only the
// port, baud rate, password, events, opened_ and retry_ are held in memory.
class Component {
  public:
    // Members are initialised in declaration order, so dir_ is set before the fault, state and
    // tape paths are built from it. A null work_dir means the current folder. Offline faults use
    // kNoAnswer/0, paper faults use kEcrError/kPaperOutExtended, and unsupported operations use
    // kNotSupported.
    explicit Component(const MiradelFiscalHost& host)
        : dir_(host.work_dir ? host.work_dir : "."),
          faults_(dir_ / "m114f-emu.ctl", "MIRADEL_M114F_EMU", host.options ? host.options : "",
                  {kNoAnswer, 0, kEcrError, kPaperOutExtended, kNotSupported}),
          state_(dir_ / "m114f-emu.state"),
          tape_(dir_ / "m114f-emu.tape") {
        // Loading before the defaults are applied lets values already in the file win. The Save at
        // the end writes the defaults out, so the file is complete from the first run.
        state_.Load();
        Default("serial", "00114001");
        Default("reg_number", "0000114001");
        Default("taxpayer", "7700000000");
        Default("header1", "ПЕРЕГОВОРНЫЙ ПУНКТ");
        Default("header2", "МИРАДЕЛЬ");
        Default("header3", "");
        Default("header4", "ДОБРО ПОЖАЛОВАТЬ");
        Save();
    }

    // The handle given to the host is this object's own address; Of reverses the cast. The host
    // must pass it back unchanged.
    MiradelM114* Self() { return reinterpret_cast<MiradelM114*>(this); }

    // The events are copied by value. A null pointer clears every callback, and StatusUpdate and
    // Guard then take their no-callback paths.
    void SetEvents(const MiradelM114Events* events) {
        events_ = events ? *events : MiradelM114Events{};
    }
    // The port is only stored here; Open is where it is checked against 1 to 8.
    int32_t SetPort(int32_t port) {
        port_ = port;
        return 0;
    }
    int32_t SetBaud(int32_t baud) {
        baud_ = baud;
        return 0;
    }
    int32_t SetPassword(const char* password) {
        password_ = password ? password : "";  // kept in memory only, like the register's
        return 0;
    }
    // A "model" setting from the options, the environment or the control file wins over the state
    // file, which wins over the default model constant.
    int32_t Model() { return static_cast<int32_t>(Setting("model", MIRADEL_M114_MODEL_114_1FMD)); }
    // Defaults to 2; FeedAndCut refuses any value below 2.
    int32_t Cutter() { return static_cast<int32_t>(Setting("cutter", 2)); }
    // Meant to be called by the host from inside printer_error; Guard reads retry_ right after
    // that callback returns.
    void SetRetry(int32_t retry) { retry_ = retry != 0; }

    // An open fault or a port outside 1 to 8 returns kNoAnswer before any "fail" rule is counted.
    // "open" is the only operation Guard lets through before opened_ is set.
    int32_t Open(int32_t* ext) {
        if (faults_.OpenFails() || port_ < 1 || port_ > 8) {
            return kNoAnswer;
        }
        if (int32_t code = Guard("open", false, ext)) {
            return code;
        }
        opened_ = true;
        return 0;
    }

    // Guard runs before the type check, so a fault rule for this operation still applies when the
    // type is wrong.
    int32_t OpenFiscalDoc(int32_t type, int32_t* ext) {
        if (int32_t code = Guard("open_fiscal_doc", false, ext)) {
            return code;
        }
        if (type != MIRADEL_M114_DOC_SALE) {
            return kBadArgument;
        }
        if (DocKind() == kDocNonFiscal) {
            // A non-fiscal document whose last line never came ends here.
            tape_.Separator();
            state_.SetInt("doc_kind", kDocNone);
        }
        // At this point only a fiscal document that is still open is left, and it is refused with
        // kFiscalDocOpen.
        if (DocKind() != kDocNone) {
            return kFiscalDocOpen;
        }
        // A sale with no open day opens one silently: the shift is bumped and day_open is set, but
        // nothing is printed and nothing counts as a document, unlike OpenDay.
        if (!DayOpen()) {
            OpenDayCounters();
        }
        // doc_number counts every kind of document, while receipt_number counts only sales. Both
        // are bumped when the document opens, so a cancelled check keeps its number.
        Bump("doc_number");
        Bump("receipt_number");
        state_.SetInt("doc_kind", kDocFiscal);
        // Clearing here and in EndDocument keeps one document's laid-out parts from leaking into
        // the next.
        state_.SetList("doc_field", {});
        state_.SetInt("doc_total", 0);
        state_.SetInt("doc_paid", 0);
        Save();
        return 0;
    }

    // The header index picks one of the keys header1 to header4. An out-of-range index still goes
    // through Guard by way of Refused, so an injected fault is reported before kBadArgument.
    int32_t AddHeaderLine(int32_t header, int32_t line, int32_t column, int32_t* ext) {
        if (header < 1 || header > 4) {
            return Refused("add_header_line", ext, kBadArgument);
        }
        // The lambda runs only after AddField's checks pass, and its text is fixed when the field
        // is added, not when the document closes.
        return AddField("add_header_line", line, column, ext,
                        [&] { return state_.Get("header" + std::to_string(header)); });
    }

    int32_t AddSerialNumber(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_serial_number", line, column, ext,
                        [&] { return "ЗН ККМ " + state_.Get("serial"); });
    }

    // The number is the one bumped by OpenFiscalDoc, zero-padded to 8 digits; for example, 42
    // prints as 00000042.
    int32_t AddDocNumber(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_doc_number", line, column, ext,
                        [&] { return Numbered("ДОК %08lld", state_.GetInt("doc_number", 0)); });
    }

    int32_t AddTaxPayerNumber(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_tax_payer_number", line, column, ext,
                        [&] { return "ИНН " + state_.Get("taxpayer"); });
    }

    // The wall clock is read when this field is added, so a document held open for some time shows
    // the time it was laid out.
    int32_t AddDateTime(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_date_time", line, column, ext,
                        [&] { return ClockText(state_.GetInt("clock_offset", 0)); });
    }

    int32_t AddReceiptNumber(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_receipt_number", line, column, ext,
                        [&] { return Numbered("ЧЕК %04lld", state_.GetInt("receipt_number", 0)); });
    }

    // The operator number comes from the "operator" key that OpenDay stores, or "0" when there is
    // none. The name comes from "operator_name.<number>", or a generated one when that key is
    // missing. With neither bit set, only the word itself is printed.
    int32_t AddOperInfo(int32_t what, int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_oper_info", line, column, ext, [&] {
            const std::string number = state_.Get("operator", "0");
            std::string text = "КАССИР";
            if (what & MIRADEL_M114_OPER_NUMBER) {
                text += " " + number;
            }
            if (what & MIRADEL_M114_OPER_NAME) {
                text += " " + state_.Get("operator_name." + number, "ОПЕРАТОР-" + number);
            }
            return text;
        });
    }

    // The text arrives in CP1251 and is stored as UTF-8; a null pointer adds an empty field.
    int32_t AddCustom(const char* text, int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_custom", line, column, ext,
                        [&] { return DecodeCp1251(text ? text : ""); });
    }

    // Only goods are accepted, priced from 0 to 2^50 units, and a quantity of 0 or less counts as
    // 1. The item is always placed at column 0 of its line. doc_total grows only when the field
    // was actually stored.
    int32_t AddItem(int32_t kind, int64_t price, int32_t place, int32_t section, int32_t quantity,
                    int32_t line, int32_t* ext) {
        if (kind != MIRADEL_M114_ITEM_GOODS || price < 0 || price > (int64_t{1} << 50)) {
            return Refused("add_item", ext, kBadArgument);
        }
        const int64_t count = quantity > 0 ? quantity : 1;
        // Rounding is applied to the unit price before multiplying. For example, a price that
        // rounds to 1.50 with quantity 3 gives 450 hundredths, printed as "3 x 1.50" padded out to
        // "=4.50".
        const int64_t sum = CurrencyToHundredths(price) * count;
        const int32_t code = AddField("add_item", line, 0, ext, [&] {
            return Padded("  " + std::to_string(count) + " x " +
                              MoneyText(CurrencyToHundredths(price)),
                          "=" + MoneyText(sum)) +
                   "  СЕКЦИЯ " + std::to_string(section) + " РМ " + std::to_string(place);
        });
        if (code == 0) {
            state_.SetInt("doc_total", state_.GetInt("doc_total", 0) + sum);
            Save();
        }
        return code;
    }

    // The total is read when the field is added, so items added later are missing from the printed
    // total but are still part of what CloseFiscalDoc checks against the payments.
    int32_t AddTotal(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_total", line, column, ext, [&] {
            return Padded("ИТОГ", "=" + MoneyText(state_.GetInt("doc_total", 0)));
        });
    }

    // Only cash is accepted. Payments add up in doc_paid, so a payment can be split over several
    // calls.
    int32_t AddPay(int32_t type, int64_t amount, int32_t line, int32_t column, int32_t* ext) {
        if (type != MIRADEL_M114_PAY_CASH || amount < 0 || amount > (int64_t{1} << 50)) {
            return Refused("add_pay", ext, kBadArgument);
        }
        const int64_t paid = CurrencyToHundredths(amount);
        const int32_t code = AddField("add_pay", line, column, ext,
                                      [&] { return Padded("НАЛИЧНЫМИ", "=" + MoneyText(paid)); });
        if (code == 0) {
            state_.SetInt("doc_paid", state_.GetInt("doc_paid", 0) + paid);
            Save();
        }
        return code;
    }

    // Change is paid minus total, floored at zero; for example, 50.00 paid against 45.50 shows
    // 4.50, and an underpayment shows 0.00. Like the total, it is computed when the field is
    // added.
    int32_t AddChange(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_change", line, column, ext, [&] {
            const int64_t change = state_.GetInt("doc_paid", 0) - state_.GetInt("doc_total", 0);
            return Padded("СДАЧА", "=" + MoneyText(std::max<int64_t>(change, 0)));
        });
    }

    int32_t AddRegNumber(int32_t line, int32_t column, int32_t* ext) {
        return AddField("add_reg_number", line, column, ext,
                        [&] { return "РН ККМ " + state_.Get("reg_number"); });
    }

    // prints is true, so a paper fault stops the close before anything reaches the tape, and the
    // document stays open for another attempt.
    int32_t CloseFiscalDoc(int32_t* ext) {
        if (int32_t code = Guard("close_fiscal_doc", true, ext)) {
            return code;
        }
        if (DocKind() != kDocFiscal) {
            return kNoFiscalDoc;
        }
        const int64_t total = state_.GetInt("doc_total", 0);
        // An underpaid check is refused with kNotAllowed and stays open; more AddPay calls can
        // then complete it.
        if (state_.GetInt("doc_paid", 0) < total) {
            return kNotAllowed;
        }
        // The same lines go to the tape and to last_check, so CopyFiscalDoc reprints exactly what
        // was printed, including the final marker line.
        std::vector<std::string> lines = Render();
        lines.push_back("ФП");
        tape_.Lines(lines);
        tape_.Separator();
        state_.SetList("last_check", lines);
        // The day and grand totals grow by the document total, not by the amount paid.
        state_.SetInt("day_sales", state_.GetInt("day_sales", 0) + total);
        state_.SetInt("grand_total", state_.GetInt("grand_total", 0) + total);
        Bump("day_checks");
        Bump("documents");
        // EndDocument's single Save records the new totals and counters together with the cleared
        // document, before Completed can drop the answer or kill the process.
        EndDocument();
        return Completed(ext);
    }

    // prints is false here even though a line is printed, so a paper fault does not block a
    // cancel. A cancel is not counted in "documents" and does not pass through Completed, so
    // after-print faults never trigger on it.
    int32_t CancelFiscalDoc(int32_t* ext) {
        if (int32_t code = Guard("cancel_fiscal_doc", false, ext)) {
            return code;
        }
        if (DocKind() != kDocFiscal) {
            return kNoFiscalDoc;
        }
        tape_.Line(Numbered("ЧЕК %04lld АННУЛИРОВАН", state_.GetInt("receipt_number", 0)));
        tape_.Separator();
        Bump("day_cancelled");
        EndDocument();
        return 0;
    }

    // Each call prints its line at once. The FIRST flag, or any call made with no document open,
    // starts a new non-fiscal document and bumps doc_number; the LAST flag ends and counts it. A
    // call with both flags is a one-line document. Refused while a fiscal document is open.
    int32_t PrintNonFiscal(const char* text, int32_t flags, int32_t* ext) {
        if (int32_t code = Guard("print_non_fiscal", true, ext)) {
            return code;
        }
        if (DocKind() == kDocFiscal) {
            return kNotAllowed;
        }
        if ((flags & MIRADEL_M114_NONFISCAL_FIRST) || DocKind() == kDocNone) {
            Bump("doc_number");
            state_.SetInt("doc_kind", kDocNonFiscal);
        }
        tape_.Line(DecodeCp1251(text ? text : ""));
        if (flags & MIRADEL_M114_NONFISCAL_LAST) {
            tape_.Separator();
            state_.SetInt("doc_kind", kDocNone);
            Bump("documents");
            Save();
            return Completed(ext);
        }
        Save();
        return 0;
    }

    // The owner is sent the current shift number when a day is open, or -1 when none is. An answer
    // of 0 or less opens and prints a day; a positive answer skips it. With no callback the answer
    // is the -1 itself, so a day opens. When a day is already open, only the operator changes.
    int32_t OpenDay(int32_t operatorNumber, int32_t* ext) {
        if (int32_t code = Guard("open_day", true, ext)) {
            return code;
        }
        if (DocKind() == kDocFiscal) {
            return kNotAllowed;
        }
        const int32_t status = DayOpen() ? static_cast<int32_t>(state_.GetInt("shift", 0)) : -1;
        const int32_t answer = StatusUpdate(status);
        // The operator is stored even when no day is opened, so later AddOperInfo fields use it.
        state_.SetInt("operator", operatorNumber);
        if (!DayOpen() && answer <= 0) {
            OpenDayCounters();
            tape_.Line(Numbered("ОТКРЫТИЕ СМЕНЫ %lld", state_.GetInt("shift", 0)));
            tape_.Line("КАССИР " + std::to_string(operatorNumber));
            tape_.Line(ClockText(state_.GetInt("clock_offset", 0)));
            tape_.Separator();
            Bump("doc_number");
            Bump("documents");
            Save();
            return Completed(ext);
        }
        Save();
        return 0;
    }

    // Prints the day's counters without resetting any of them; allowed with or without an open
    // day.
    int32_t XReport(int32_t* ext) {
        if (int32_t code = Guard("x_report", true, ext)) {
            return code;
        }
        if (DocKind() == kDocFiscal) {
            return kNotAllowed;
        }
        const std::vector<std::string> lines = Report("X-ОТЧЕТ");
        tape_.Lines(lines);
        tape_.Separator();
        state_.SetList("last_x", lines);
        Bump("doc_number");
        Bump("documents");
        Save();
        return Completed(ext);
    }

    // When no day is open, the owner is sent -1 and a negative answer refuses the report. With no
    // callback the -1 comes back unchanged, so no report is printed for a day that was never
    // opened.
    int32_t ZReport(int32_t* ext) {
        if (int32_t code = Guard("z_report", true, ext)) {
            return code;
        }
        if (DocKind() == kDocFiscal) {
            return kNotAllowed;
        }
        const bool wasOpen = DayOpen();
        if (!wasOpen && StatusUpdate(-1) < 0) {
            return kNotAllowed;  // no day to close, and the owner does not want an empty report
        }
        // Bumped before the report is built, so its title carries the new number.
        Bump("z_count");
        const std::vector<std::string> lines =
            Report(Numbered("Z-ОТЧЕТ %lld", state_.GetInt("z_count", 0)));
        tape_.Lines(lines);
        tape_.Separator();
        state_.SetList("last_z", lines);
        // The day counters are reset and last_check is cleared, so CopyFiscalDoc cannot reprint a
        // check from a closed day; shift and grand_total carry over.
        state_.SetInt("day_open", 0);
        state_.SetInt("day_sales", 0);
        state_.SetInt("day_checks", 0);
        state_.SetInt("day_cancelled", 0);
        state_.SetList("last_check", {});
        Bump("doc_number");
        Bump("documents");
        Save();
        // The owner learns of the close only after the save, and only when a day was actually
        // open; its answer is ignored.
        if (wasOpen) {
            StatusUpdate(-1);  // the day is closed now
        }
        return Completed(ext);
    }

    // Cutters below setting 2 are refused after Guard has counted the call. The feed is clamped to
    // 0 to 50 blank tape lines, and the cut itself only bumps "cuts"; none of this counts as a
    // document.
    int32_t FeedAndCut(int32_t lines, int32_t* ext) {
        if (int32_t code = Guard("feed_and_cut", true, ext)) {
            return code;
        }
        if (Cutter() < 2) {
            return kNotSupportedByEcr;
        }
        for (int32_t i = 0; i < std::clamp(lines, 0, 50); ++i) {
            tape_.Line("");
        }
        Bump("cuts");
        Save();
        return 0;
    }

    // Nothing is written to the tape; after checking the arguments, the pulse only bumps
    // drawer_pulses. Only the lower bound of output is checked.
    int32_t ExternalPulse(int32_t output, int32_t on, int32_t off, int32_t count, int32_t* ext) {
        if (int32_t code = Guard("external_pulse", false, ext)) {
            return code;
        }
        if (output < 1 || on < 0 || off < 0 || count < 1) {
            return kBadArgument;
        }
        Bump("drawer_pulses");
        Save();
        return 0;
    }

    // Stores the gap between the wanted time and the PC's local time, and ClockText adds it back
    // later. For example, a wanted 10:05:00 against a PC clock at 10:00:00 on the same date gives
    // an offset of 300. Only the month and day are range-checked here.
    int32_t Synchronize(const MiradelM114DateTime* now, int32_t* ext) {
        if (int32_t code = Guard("synchronize_ecr_date_time", false, ext)) {
            return code;
        }
        if (now == nullptr || now->month < 1 || now->month > 12 || now->day < 1 || now->day > 31) {
            return kBadArgument;
        }
        const int64_t wanted = SecondsSinceEpochLocal(now->year, now->month, now->day, now->hour,
                                                      now->minute, now->second);
        state_.SetInt("clock_offset", wanted - NowLocalSeconds());
        Save();
        return 0;
    }

    // Reprints last_check, which is kept until the next Z report, under a copy heading. Guard runs
    // first, so an injected fault comes before the kNotAllowed check. A copy is counted in
    // "documents" but does not bump doc_number.
    int32_t CopyFiscalDoc(int32_t* ext) {
        if (int32_t code = Guard("copy_fiscal_doc", true, ext)) {
            return code;
        }
        const std::vector<std::string> last = state_.GetList("last_check");
        if (last.empty() || DocKind() == kDocFiscal) {
            return kNotAllowed;
        }
        tape_.Line("КОПИЯ ЧЕКА");
        tape_.Lines(last);
        tape_.Separator();
        Bump("documents");
        Save();
        return Completed(ext);
    }

    // Bits 0x01, 0x02 and 0x04 mean a day is open, a fiscal document is open and a non-fiscal
    // document is open. The header's last-document flag is set while a copy can be printed.
    int32_t CheckStatus(int32_t* status, int32_t* ext) {
        if (int32_t code = Guard("check_ecr_status", false, ext)) {
            return code;
        }
        int32_t bits = 0;
        bits |= DayOpen() ? 0x01 : 0;
        bits |= DocKind() == kDocFiscal ? 0x02 : 0;
        bits |= DocKind() == kDocNonFiscal ? 0x04 : 0;
        bits |= state_.GetList("last_check").empty() ? 0 : MIRADEL_M114_STATUS_LAST_DOC;
        if (status) {
            *status = bits;
        }
        return 0;
    }

    // Goes through CheckQuery instead of Guard, so it is not counted among "any" calls and never
    // triggers printer_error or a retry. The count includes closed checks, ended non-fiscal
    // documents, printed day openings, X and Z reports and copies, but not cancellations or cuts.
    // It is truncated to int32.
    int32_t DocumentCount(int32_t* count, int32_t* ext) {
        if (ext) {
            *ext = 0;
        }
        if (!opened_) {
            return kNotOpen;
        }
        if (const auto fault = faults_.CheckQuery("document_count")) {
            if (ext) {
                *ext = fault->extended;
            }
            return fault->code;
        }
        if (count) {
            *count = static_cast<int32_t>(state_.GetInt("documents", 0));
        }
        return 0;
    }

    // Every change is already saved as it happens; this is one last write before the object is
    // freed.
    void Destroy() { Save(); }

  private:
    // Writes only when the key has no entry, so values already in the state file, including
    // hand-edited ones, are kept.
    void Default(const std::string& key, const std::string& value) {
        if (state_.GetList(key).empty()) {
            state_.Set(key, value);
        }
    }

    // A fault-control setting wins; otherwise the state file is used, then the fallback.
    int64_t Setting(std::string_view name, int64_t fallback) {
        if (auto value = faults_.Setting(name)) {
            return *value;
        }
        return state_.GetInt(name, fallback);
    }

    bool DayOpen() const { return state_.GetInt("day_open", 0) != 0; }
    int DocKind() const { return static_cast<int>(state_.GetInt("doc_kind", kDocNone)); }
    // A missing key counts from 0, so the first bump stores 1.
    void Bump(const std::string& key) { state_.SetInt(key, state_.GetInt(key, 0) + 1); }
    void Save() { state_.Save(); }

    // The shift goes up by one for each day opened, so the first day is shift 1.
    void OpenDayCounters() {
        Bump("shift");
        state_.SetInt("day_open", 1);
    }

    // A document is out of the register: it counts, and a fault may take the answer away.
    // After a document is out: the caller counted it in the same save as the rest of its
    // effects, so a kill can never leave a document done but not counted.
    int32_t Completed(int32_t* ext) {
        // By this point all of the document's effects are saved. A drop only changes what the host
        // is told, so a retry by the host would produce a second document.
        switch (faults_.DocumentPrinted()) {
            case AfterPrint::kKill:
                // KillThisProcess never returns, so control does not fall through into the kDrop
                // case.
                KillThisProcess();
            case AfterPrint::kDrop:
                if (ext) {
                    *ext = 0;
                }
                return kNoAnswer;  // printed, but the answer never came
            case AfterPrint::kNothing:
                break;
        }
        return 0;
    }

    void EndDocument() {
        state_.SetInt("doc_kind", kDocNone);
        state_.SetList("doc_field", {});
        state_.SetInt("doc_total", 0);
        state_.SetInt("doc_paid", 0);
        Save();
    }

    // With no callback the status itself is the answer, which is what gives OpenDay and ZReport
    // their default behaviour.
    int32_t StatusUpdate(int32_t status) {
        return events_.status_update ? events_.status_update(events_.user, Self(), status) : status;
    }

    // 0 when the operation may go ahead; otherwise its error code, after the owner was asked
    // about retrying a register fault.
    int32_t Guard(std::string_view op, bool prints, int32_t* ext) {
        // ext is reset first, so any success leaves 0 in it.
        if (ext) {
            *ext = 0;
        }
        // Until Open succeeds, every operation other than "open" fails with kNotOpen before any
        // fault is counted.
        if (!opened_ && op != "open") {
            return kNotOpen;
        }
        // Each pass calls Check again, so each retry counts as a new call of op; a rule whose
        // TIMES has run out then lets the call through.
        for (;;) {
            const auto fault = faults_.Check(op, prints);
            if (!fault) {
                return 0;
            }
            if (ext) {
                *ext = fault->extended;
            }
            // Refused operations, and hosts with no printer_error callback, fail at once without a
            // retry.
            if (!fault->hardware || events_.printer_error == nullptr) {
                return fault->code;
            }
            // retry_ is cleared before the callback, so only a SetRetryOperation call made during
            // this callback leads to another pass.
            retry_ = false;
            events_.printer_error(events_.user, Self(), fault->code, fault->extended);
            if (!retry_) {
                return fault->code;
            }
        }
    }

    // An injected fault takes precedence; otherwise the given refusal code is returned. Either
    // way, the call of op has been counted.
    int32_t Refused(std::string_view op, int32_t* ext, int32_t code) {
        if (int32_t fault = Guard(op, false, ext)) {
            return fault;
        }
        return code;
    }

    // Checks run in order: Guard, then an open fiscal document, then the position. Each part is
    // stored as "line TAB column TAB text" in doc_field and saved, so a layout survives a restart.
    // Columns run from 0 to 80.
    template <class Text>
    int32_t AddField(std::string_view op, int32_t line, int32_t column, int32_t* ext, Text&& text) {
        if (int32_t code = Guard(op, false, ext)) {
            return code;
        }
        if (DocKind() != kDocFiscal) {
            return kNoFiscalDoc;
        }
        if (line < 0 || line >= kMaxLine || column < 0 || column > 80) {
            return line >= kMaxLine ? kTooManyItems : kBadArgument;
        }
        // The whole list is read and rewritten for each field, so its order is the order the
        // fields were added.
        std::vector<std::string> fields = state_.GetList("doc_field");
        fields.push_back(std::to_string(line) + '\t' + std::to_string(column) + '\t' + text());
        state_.SetList("doc_field", fields);
        Save();
        return 0;
    }

    std::vector<std::string> Render() const {
        std::vector<std::tuple<int, int, std::size_t, std::string>> parts;
        const std::vector<std::string> fields = state_.GetList("doc_field");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::istringstream in(fields[i]);
            std::string line;
            std::string column;
            std::string text;
            std::getline(in, line, '\t');
            std::getline(in, column, '\t');
            std::getline(in, text);
            parts.emplace_back(std::atoi(line.c_str()), std::atoi(column.c_str()), i, text);
        }
        // Tuples sort by line, then column, then insertion index, so parts placed at the same
        // position keep the order they were added.
        std::sort(parts.begin(), parts.end());
        std::vector<std::string> lines;
        int current = -1;
        for (const auto& [line, column, order, text] : parts) {
            if (line != current) {
                lines.emplace_back();
                current = line;
            }
            std::string& out = lines.back();
            const auto used = static_cast<int>(Utf8Chars(out));
            // A part pads out to its column only when the line is still shorter than that.
            // Otherwise it follows after one space, except at the very start of a line. For
            // example, "ИТОГ" at column 0 followed by a part at column 2 gives "ИТОГ" plus a space
            // plus the part.
            if (used < column) {
                out.append(static_cast<std::size_t>(column - used), ' ');
            } else if (!out.empty()) {
                out.push_back(' ');
            }
            out += text;
        }
        return lines;
    }

    // The day figures are the current day's running values; ZReport resets them only after the
    // report is built.
    std::vector<std::string> Report(const std::string& title) const {
        return {
            title,
            "ЗН ККМ " + state_.Get("serial"),
            ClockText(state_.GetInt("clock_offset", 0)),
            Numbered("СМЕНА %lld", state_.GetInt("shift", 0)),
            Padded("ЧЕКОВ", std::to_string(state_.GetInt("day_checks", 0))),
            Padded("АННУЛИРОВАНО", std::to_string(state_.GetInt("day_cancelled", 0))),
            Padded("ПРОДАЖИ", "=" + MoneyText(state_.GetInt("day_sales", 0))),
            Padded("НАРАСТАЮЩИЙ ИТОГ", "=" + MoneyText(state_.GetInt("grand_total", 0))),
        };
    }

    // Declaration order matters: dir_ must come first because the constructor builds the other
    // paths from it.
    std::filesystem::path dir_;
    FaultControl faults_;
    StateFile state_;
    Tape tape_;
    // Zero-initialised, so every callback is null until SetEvents is called.
    MiradelM114Events events_{};
    int32_t port_ = 0;
    int32_t baud_ = 0;
    std::string password_;
    bool opened_ = false;
    // Written by SetRetry from inside the printer_error callback and read by Guard.
    bool retry_ = false;
};

Component* Of(MiradelM114* c) {
    return reinterpret_cast<Component*>(c);
}

// Nothing may unwind into the program: every entry catches.
template <class Fn>
int32_t Guarded(MiradelM114* c, int32_t* ext, Fn&& fn) {
    // A null handle returns kNotOpen without touching ext.
    if (c == nullptr) {
        return kNotOpen;
    }
    // Any exception becomes code 17 with ext set to 0, so no exception crosses the C boundary.
    try {
        return fn(*Of(c));
    } catch (...) {
        if (ext) {
            *ext = 0;
        }
        return 17;  // "Ошибка опер. системы"
    }
}

// A null host, or any exception from the constructor, returns null instead of a handle.
MiradelM114* Create(const MiradelFiscalHost* host) {
    if (host == nullptr) {
        return nullptr;
    }
    try {
        return (new Component(*host))->Self();
    } catch (...) {
        return nullptr;
    }
}

// The unique_ptr frees the Component even if its final save throws; that exception is swallowed.
void Destroy(MiradelM114* c) {
    if (c == nullptr) {
        return;
    }
    std::unique_ptr<Component> owned(Of(c));
    try {
        owned->Destroy();
    } catch (...) {
    }
}

// Wraps a member call in Guarded, using the c and ext that are in scope where the macro is used.
#define MIRADEL_EMU_CALL(...) Guarded(c, ext, [&](Component& self) { return self.__VA_ARGS__; })

void SetEvents(MiradelM114* c, const MiradelM114Events* e) {
    if (c) {
        Of(c)->SetEvents(e);
    }
}
int32_t SetPortNum(MiradelM114* c, int32_t port) {
    // The setters have no ext parameter, so a null one is declared for the macro to pass on.
    int32_t* ext = nullptr;
    return MIRADEL_EMU_CALL(SetPort(port));
}
int32_t SetBaudRate(MiradelM114* c, int32_t baud) {
    int32_t* ext = nullptr;
    return MIRADEL_EMU_CALL(SetBaud(baud));
}
int32_t SetPassword(MiradelM114* c, const char* password) {
    int32_t* ext = nullptr;
    return MIRADEL_EMU_CALL(SetPassword(password));
}
// Returns the model value itself rather than an error code, unless Guarded catches an exception.
int32_t ModelOf(MiradelM114* c) {
    int32_t* ext = nullptr;
    return MIRADEL_EMU_CALL(Model());
}
int32_t CutterOf(MiradelM114* c) {
    int32_t* ext = nullptr;
    return MIRADEL_EMU_CALL(Cutter());
}
// From here on, each entry forwards to the matching member under Guarded, so a null handle or an
// exception is turned into an error code.
int32_t OpenC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(Open(ext));
}
int32_t OpenFiscalDocC(MiradelM114* c, int32_t type, int32_t* ext) {
    return MIRADEL_EMU_CALL(OpenFiscalDoc(type, ext));
}
int32_t AddHeaderLineC(MiradelM114* c, int32_t h, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddHeaderLine(h, l, col, ext));
}
int32_t AddSerialNumberC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddSerialNumber(l, col, ext));
}
int32_t AddDocNumberC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddDocNumber(l, col, ext));
}
int32_t AddTaxPayerNumberC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddTaxPayerNumber(l, col, ext));
}
int32_t AddDateTimeC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddDateTime(l, col, ext));
}
int32_t AddReceiptNumberC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddReceiptNumber(l, col, ext));
}
int32_t AddOperInfoC(MiradelM114* c, int32_t what, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddOperInfo(what, l, col, ext));
}
int32_t AddCustomC(MiradelM114* c, const char* text, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddCustom(text, l, col, ext));
}
int32_t AddItemC(MiradelM114* c, int32_t kind, int64_t price, int32_t place, int32_t section,
                 int32_t quantity, int32_t l, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddItem(kind, price, place, section, quantity, l, ext));
}
int32_t AddTotalC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddTotal(l, col, ext));
}
int32_t AddPayC(MiradelM114* c, int32_t type, int64_t amount, int32_t l, int32_t col,
                int32_t* ext) {
    return MIRADEL_EMU_CALL(AddPay(type, amount, l, col, ext));
}
int32_t AddChangeC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddChange(l, col, ext));
}
int32_t AddRegNumberC(MiradelM114* c, int32_t l, int32_t col, int32_t* ext) {
    return MIRADEL_EMU_CALL(AddRegNumber(l, col, ext));
}
int32_t CloseFiscalDocC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(CloseFiscalDoc(ext));
}
int32_t CancelFiscalDocC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(CancelFiscalDoc(ext));
}
int32_t PrintNonFiscalC(MiradelM114* c, const char* text, int32_t flags, int32_t* ext) {
    return MIRADEL_EMU_CALL(PrintNonFiscal(text, flags, ext));
}
int32_t OpenDayC(MiradelM114* c, int32_t op, int32_t* ext) {
    return MIRADEL_EMU_CALL(OpenDay(op, ext));
}
int32_t XReportC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(XReport(ext));
}
int32_t ZReportC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(ZReport(ext));
}
int32_t FeedAndCutC(MiradelM114* c, int32_t lines, int32_t* ext) {
    return MIRADEL_EMU_CALL(FeedAndCut(lines, ext));
}
int32_t ExternalPulseC(MiradelM114* c, int32_t o, int32_t on, int32_t off, int32_t n,
                       int32_t* ext) {
    return MIRADEL_EMU_CALL(ExternalPulse(o, on, off, n, ext));
}
int32_t SynchronizeC(MiradelM114* c, const MiradelM114DateTime* now, int32_t* ext) {
    return MIRADEL_EMU_CALL(Synchronize(now, ext));
}
int32_t CopyFiscalDocC(MiradelM114* c, int32_t* ext) {
    return MIRADEL_EMU_CALL(CopyFiscalDoc(ext));
}
int32_t CheckEcrStatusC(MiradelM114* c, int32_t* status, int32_t* ext) {
    return MIRADEL_EMU_CALL(CheckStatus(status, ext));
}
int32_t DocumentCountC(MiradelM114* c, int32_t* count, int32_t* ext) {
    return MIRADEL_EMU_CALL(DocumentCount(count, ext));
}
// Only sets a flag, so it needs no exception guard; a null handle is ignored.
void SetRetryOperationC(MiradelM114* c, int32_t retry) {
    if (c) {
        Of(c)->SetRetry(retry);
    }
}

#undef MIRADEL_EMU_CALL

// The table is positional, so its entries must follow the field order of MiradelM114Driver. The
// version and size come first so the host can check the layout.
constexpr MiradelM114Driver kDriver = {
    MIRADEL_FISCAL_ABI_VERSION,
    sizeof(MiradelM114Driver),
    Create,
    Destroy,
    SetEvents,
    SetPortNum,
    SetBaudRate,
    SetPassword,
    ModelOf,
    CutterOf,
    OpenC,
    OpenFiscalDocC,
    AddHeaderLineC,
    AddSerialNumberC,
    AddDocNumberC,
    AddTaxPayerNumberC,
    AddDateTimeC,
    AddReceiptNumberC,
    AddOperInfoC,
    AddCustomC,
    AddItemC,
    AddTotalC,
    AddPayC,
    AddChangeC,
    AddRegNumberC,
    CloseFiscalDocC,
    CancelFiscalDocC,
    PrintNonFiscalC,
    OpenDayC,
    XReportC,
    ZReportC,
    FeedAndCutC,
    ExternalPulseC,
    SynchronizeC,
    CopyFiscalDocC,
    CheckEcrStatusC,
    SetRetryOperationC,
    DocumentCountC,
};

}  // namespace
}  // namespace miradel::emu

// The table is returned only for the exact ABI version this code was built with; any other version
// gets null.
extern "C" __attribute__((visibility("default"))) const MiradelM114Driver* miradel_m114_driver(
    uint32_t hostAbiVersion) {
    return hostAbiVersion == MIRADEL_FISCAL_ABI_VERSION ? &miradel::emu::kDriver : nullptr;
}
