// Меркурий 130Ф emulator: a driver plug-in that prints on a tape file and keeps the register's
// state in files of the working folder (m130f-emu.state, m130f-emu.tape, m130f-emu.ctl).
//
// A failed or refused call leaves the open check open, as the register does: the program
// cancels it before it sends the document again. Only closed checks count as documents.
// Text-only printouts have no end the register could see; a run of blank lines with three
// blanks or more (the tear-off feed) ends one on the tape.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EmuSupport.h"
#include "printing/FiscalDriverAbi.h"

namespace miradel::emu {
namespace {

// Codes returned to the program instead of 0. The constructor hands a list of them to faults_.
constexpr int32_t kTransferError = 1;  // "Ошибка передачи": no answer
constexpr int32_t kDataError = 2;      // "Ошибка данных ККМ": paper out by default
constexpr int32_t kEmptyCheck = 4;     // "Пустой чек"
constexpr int32_t kBadOperation = 5;   // "Недопустимая опер."

// Rounds to the nearest hundredth: 19.99f is 19.9899997… as a double, times 100 is 1998.99997, and
// that gives 1999. Values that are not finite or are above 1e12 become 0, so llround is never
// given a value outside the int64 range.
int64_t Hundredths(float units) {
    if (!std::isfinite(units) || std::fabs(units) > 1e12f) {
        return 0;
    }
    return std::llround(static_cast<double>(units) * 100.0);
}

// Non-finite values print as 0.00. 48 bytes holds even the largest float written with %.2f.
std::string Number(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0f);
    return text;
}

// Widths are counted in UTF-8 characters, not bytes, so Cyrillic labels line up. "ИТОГ" (4) and
// "=10.00" (6) get 22 spaces between them to fill 32. When the two parts already reach the width,
// one space still separates them.
std::string Padded(std::string left, const std::string& right, std::size_t width = 32) {
    const std::size_t used = Utf8Chars(left) + Utf8Chars(right);
    left.append(used < width ? width - used : 1, ' ');
    return left + right;
}

// One open connection to the emulated register. Every call that changes the check, the counters or
// the tape saves the state file, so a restarted process finds the same check number, totals and
// open check.
class Register {
  public:
    // Saves at once, so the state file exists and holds the port from the first successful
    // construction on.
    Register(const MiradelFiscalHost& host, int32_t port)
        : dir_(host.work_dir ? host.work_dir : "."),
          faults_(dir_ / "m130f-emu.ctl", "MIRADEL_M130F_EMU", host.options ? host.options : "",
                  {kTransferError, 0, kDataError, 0, kBadOperation}),
          state_(dir_ / "m130f-emu.state"),
          tape_(dir_ / "m130f-emu.tape"),
          port_(port) {
        // Loads before the serial check, so a serial saved by an earlier run is kept rather than
        // replaced by the default.
        state_.Load();
        if (state_.Get("serial").empty()) {
            state_.Set("serial", "00130001");
        }
        state_.SetInt("port", port_);
        Save();
    }

    bool OpenFails() { return faults_.OpenFails(); }

    int32_t SerialNumber(char* answer) {
        // Any fault that faults_ reports is returned before anything is printed or counted. The
        // serial query passes false here; the printing calls pass true.
        if (auto fault = faults_.Check("serial", false)) {
            return fault->code;
        }
        // An empty serial, when faults_ asks for one, answers as if the register had not replied.
        if (faults_.SerialEmpty()) {
            return kTransferError;
        }
        Answer(answer, state_.Get("serial"));
        return 0;
    }

    int32_t PrintText(const char* text, char* answer) {
        if (auto fault = faults_.Check("text", true)) {
            return fault->code;
        }
        const std::string line = DecodeCp866(text ? text : "");
        const std::string trimmed = Trim(line);
        // A blank line adds its length in bytes, and at least 1, to the run. So one line of three
        // spaces ends a printout just as three empty lines do.
        if (trimmed.empty()) {
            blankRun_ += static_cast<int64_t>(std::max<std::size_t>(line.size(), 1));
        } else {
            // The separator is written when the next non-blank line arrives, not at the third
            // blank. It is skipped while a check is open, and when nothing has printed since the
            // last separator, for example right after EndCheck.
            if (blankRun_ >= 3 && content_ && !CheckOpen()) {
                tape_.Separator();
                content_ = false;
            }
            blankRun_ = 0;
        }
        Print(line);
        Answer(answer, "OK");
        Save();
        return 0;
    }

    int32_t SaleLine(const char* text, float price, float quantity, float amount, uint8_t section,
                     char* answer) {
        if (auto fault = faults_.Check("sale", true)) {
            return fault->code;
        }
        // The first sale of a check opens it, so the header comes before the first item.
        if (!CheckOpen()) {
            OpenCheck();
        }
        Print(DecodeCp866(text ? text : ""));
        Print(Padded("  " + Number(quantity) + " x " + Number(price), "=" + Number(amount)));
        Print("  СЕКЦИЯ " + std::to_string(section));
        // The total adds `amount` itself, not price times quantity, and is kept in hundredths so
        // that sums do not drift.
        state_.SetInt("check_total", state_.GetInt("check_total", 0) + Hundredths(amount));
        Answer(answer, "OK");
        Save();
        return 0;
    }

    int32_t CloseCheck(float payment, char* answer) {
        if (auto fault = faults_.Check("close", true)) {
            return fault->code;
        }
        // With no check open, nothing is printed or changed.
        if (!CheckOpen()) {
            return kEmptyCheck;
        }
        const int64_t total = state_.GetInt("check_total", 0);
        const int64_t paid = Hundredths(payment);
        // An underpayment is refused and the check stays open with its lines and total. A total of
        // 1999 with a payment of 19.98 (1998) is refused.
        if (paid < total) {
            return kBadOperation;
        }
        Print(Padded("ИТОГ", "=" + MoneyText(total)));
        Print(Padded("НАЛИЧНЫМИ", "=" + MoneyText(paid)));
        Print(Padded("СДАЧА", "=" + MoneyText(paid - total)));
        Print("ФП  ЗН " + state_.Get("serial"));
        // The lines are copied before EndCheck clears check_line.
        state_.SetList("last_check", state_.GetList("check_line"));
        // The counters are raised and saved (in EndCheck) before the fault action. A dropped
        // answer therefore still leaves the document counted, and DocumentCount shows it.
        state_.SetInt("day_total", state_.GetInt("day_total", 0) + total);
        state_.SetInt("day_checks", state_.GetInt("day_checks", 0) + 1);
        state_.SetInt("documents", state_.GetInt("documents", 0) + 1);
        EndCheck();
        switch (faults_.DocumentPrinted()) {
            case AfterPrint::kKill:
                KillThisProcess();
            case AfterPrint::kDrop:
                return kTransferError;  // printed, but the answer never came
            case AfterPrint::kNothing:
                break;
        }
        Answer(answer, "OK");
        return 0;
    }

    int32_t DocumentCount(int32_t* count, char* answer) {
        // A query: nothing is changed, so nothing is saved.
        if (auto fault = faults_.CheckQuery("count")) {
            return fault->code;
        }
        if (count) {
            *count = static_cast<int32_t>(state_.GetInt("documents", 0));
        }
        Answer(answer, "OK");
        return 0;
    }

    int32_t CancelCheck(char* answer) {
        if (auto fault = faults_.Check("cancel", true)) {
            return fault->code;
        }
        // Cancelling with no check open is refused.
        if (!CheckOpen()) {
            return kBadOperation;
        }
        Annul();
        Answer(answer, "OK");
        return 0;
    }

    void Close() {
        state_.SetInt("closed", state_.GetInt("closed", 0) + 1);
        Save();
    }

  private:
    bool CheckOpen() const { return state_.GetInt("check_open", 0) != 0; }

    // The number follows the saved one: after check 41 this prints "ЧЕК 0042". check_open is set
    // before the header prints, so Print records the header lines in check_line.
    void OpenCheck() {
        const int64_t number = state_.GetInt("check_number", 0) + 1;
        state_.SetInt("check_number", number);
        state_.SetInt("check_open", 1);
        state_.SetInt("check_total", 0);
        state_.SetList("check_line", {});
        Print("ККМ МЕРКУРИЙ-130Ф      ЗН " + state_.Get("serial"));
        char header[64];
        std::snprintf(header, sizeof header, "ЧЕК %04lld", static_cast<long long>(number));
        Print(Padded(header, ClockText(state_.GetInt("clock_offset", 0))));
    }

    // Also clears the blank run and the content flag, so text printed after a check starts a new
    // printout.
    void EndCheck() {
        state_.SetInt("check_open", 0);
        state_.SetInt("check_total", 0);
        state_.SetList("check_line", {});
        tape_.Separator();
        content_ = false;
        blankRun_ = 0;
        Save();
    }

    // A cancelled check adds nothing to documents or the day's totals, only to day_cancelled.
    void Annul() {
        Print("ЧЕК АННУЛИРОВАН");
        state_.SetInt("day_cancelled", state_.GetInt("day_cancelled", 0) + 1);
        EndCheck();
    }

    // Each line goes to the tape. While a check is open it is also appended to check_line, a list
    // that is read and rewritten in full for each line.
    void Print(const std::string& line) {
        tape_.Line(line);
        content_ = true;
        if (CheckOpen()) {
            std::vector<std::string> lines = state_.GetList("check_line");
            lines.push_back(line);
            state_.SetList("check_line", lines);
        }
    }

    // snprintf cuts the text to the answer buffer's size, terminator included. A null buffer gets
    // nothing.
    static void Answer(char* answer, const std::string& text) {
        if (answer) {
            std::snprintf(answer, MIRADEL_M130_ANSWER_SIZE, "%s", text.c_str());
        }
    }

    void Save() { state_.Save(); }

    std::filesystem::path dir_;
    FaultControl faults_;
    StateFile state_;
    Tape tape_;
    int32_t port_;
    bool content_ = false;  // something printed since the last separator
    // Blank characters since the last non-blank line. It is held in memory only and starts at 0 in
    // each new process.
    int64_t blankRun_ = 0;
};

// The handle is the Register pointer that Open released.
Register* Of(intptr_t handle) {
    return reinterpret_cast<Register*>(handle);
}

// Nothing may unwind into the program: every entry catches.
template <class Fn>
int32_t Guarded(intptr_t handle, Fn&& fn) {
    // Handle 0 comes from a failed Open. Both it and any exception answer as a transfer error.
    if (handle == 0) {
        return kTransferError;
    }
    try {
        return fn(*Of(handle));
    } catch (...) {
        return kTransferError;
    }
}

// Ports 1 to 8 are accepted. The Register is built, and its state saved, before OpenFails is
// asked, so a refused open still writes the port. unique_ptr deletes it on refusal.
intptr_t Open(const MiradelFiscalHost* host, int32_t port) {
    if (host == nullptr || port < 1 || port > 8) {
        return 0;
    }
    try {
        auto reg = std::make_unique<Register>(*host, port);
        if (reg->OpenFails()) {
            return 0;
        }
        return reinterpret_cast<intptr_t>(reg.release());
    } catch (...) {
        return 0;
    }
}

int32_t SerialNumber(intptr_t h, char* answer) {
    return Guarded(h, [&](Register& r) { return r.SerialNumber(answer); });
}

int32_t PrintText(intptr_t h, const char* text, char* answer) {
    return Guarded(h, [&](Register& r) { return r.PrintText(text, answer); });
}

// The two unnamed arguments are not used by the emulator.
int32_t SaleLine(intptr_t h, const char* text, float price, float quantity, float amount,
                 uint8_t section, int32_t, int32_t, char* answer) {
    return Guarded(
        h, [&](Register& r) { return r.SaleLine(text, price, quantity, amount, section, answer); });
}

// The two unnamed arguments are ignored; only the payment matters.
int32_t CloseCheck(intptr_t h, int32_t, int32_t, float payment, char* answer) {
    return Guarded(h, [&](Register& r) { return r.CloseCheck(payment, answer); });
}

int32_t CancelCheck(intptr_t h, char* answer) {
    return Guarded(h, [&](Register& r) { return r.CancelCheck(answer); });
}

int32_t DocumentCount(intptr_t h, int32_t* count, char* answer) {
    return Guarded(h, [&](Register& r) { return r.DocumentCount(count, answer); });
}

int32_t CloseConnection(intptr_t h) {
    if (h == 0) {
        return kTransferError;
    }
    // Owning the pointer deletes the Register even when Close throws, so the handle is gone in
    // both cases.
    std::unique_ptr<Register> reg(Of(h));
    try {
        reg->Close();
    } catch (...) {
        return kTransferError;
    }
    return 0;
}

// The entries follow the field order of MiradelM130Driver. The size lets the host check the
// table's layout.
constexpr MiradelM130Driver kDriver = {
    MIRADEL_FISCAL_ABI_VERSION,
    sizeof(MiradelM130Driver),
    Open,
    SerialNumber,
    PrintText,
    SaleLine,
    CloseCheck,
    CancelCheck,
    CloseConnection,
    DocumentCount,
};

}  // namespace
}  // namespace miradel::emu

extern "C" __attribute__((visibility("default"))) const MiradelM130Driver* miradel_m130_driver(
    uint32_t hostAbiVersion) {
    // Any other ABI version gets null, so a host never uses a table laid out for a different
    // version.
    return hostAbiVersion == MIRADEL_FISCAL_ABI_VERSION ? &miradel::emu::kDriver : nullptr;
}
