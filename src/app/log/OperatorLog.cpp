/*
 * Builds the text of one operator log entry from a table indexed by event number, encodes it from
 * UTF-8 to Windows-1251, and appends it to the log file whole. A call runs LogEvent, then Write,
 * then WriteWithoutWaiting, then Append. Append reads the operator number first, then takes the
 * mutex to read the clock, format with OperatorLogEntry and write with AppendWhole. When that
 * fails, the operator is asked later through the prompt after the lock is released, and the answer
 * is ignored.
 */
#include "app/log/OperatorLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Cp1251.h"
#include "common/DateText.h"

namespace miradel {

namespace {

// One row of the event table: the entry's first line, and which further lines follow it.
struct EventText {
    const char* first;
    // Picks the branch of EventLines, and with it how many values are read and in what order.
    enum Lines { None, OneValue, PurgeDate, CashCollection, Range, DatabaseError } lines;
    // Read only by the OneValue branch, which puts it in front of value 0.
    const char* label = nullptr;  // the label of a one-value line
};

// The row index is the event number that OperatorLogEntry takes from OperatorLogEventNumber, so
// the rows must stay in event-number order.
const EventText kEvents[] = {
    /* 0 */ {"Загрузка программы АПП\n", EventText::None},
    /* 1 */ {"Завершение программы АПП\n", EventText::None},
    /* 2 */ {"Регистрация оператора\n", EventText::None},
    /* 3 */ {"Ошибка\n", EventText::OneValue, ""},
    /* 4 */ {"Инкассация:\n", EventText::CashCollection},
    /* 5 */ {"Получение отчета по АПП\n", EventText::Range},
    /* 6 */ {"Получение отчета по платежам\n", EventText::Range},
    /* 7 */ {"Очистка базы данных АПП\n", EventText::PurgeDate},
    /* 8 */ {"Очистка базы данных входящего факса\n", EventText::PurgeDate},
    /* 9 */ {"Очистка базы данных платежей\n", EventText::PurgeDate},
    /* 10 */ {"Очистка базы данных невостребованных\n", EventText::PurgeDate},
    /* 11 */ {"Очистка протокола фискального принтера\n", EventText::PurgeDate},
    /* 12 */ {"Очистка базы данных аванса\n", EventText::PurgeDate},
    /* 13 */ {"Получение сводки звонков\n", EventText::Range},
    /* 14 */ {"Печать сводки звонков\n", EventText::None},
    /* 15 */ {"Сохранение в файле сводки звонков\n", EventText::None},
    /* 16 */ {"Получение сводки платежей\n", EventText::Range},
    /* 17 */ {"Печать сводки платежей\n", EventText::None},
    /* 18 */ {"Сохранение в файле сводки платежей\n", EventText::None},
    /* 19 */ {"Получение сводки невостребованных\n", EventText::Range},
    /* 20 */ {"Расчет невостребованного\n", EventText::OneValue, "Номер квитанции - "},
    /* 21 */ {"Получение сводки аванса\n", EventText::Range},
    /* 22 */ {"Печать сводки аванса\n", EventText::None},
    /* 23 */ {"Формирование новой таблицы обзвона\n", EventText::None},
    /* 24 */ {"Старт обзвона\n", EventText::None},
    /* 25 */ {"Стоп обзвона\n", EventText::None},
    /* 26 */ {"Упаковка базы данных АПП\n", EventText::PurgeDate},
    /* 27 */ {"Упаковка базы данных входящего факса\n", EventText::PurgeDate},
    /* 28 */ {"Упаковка базы данных платежей\n", EventText::PurgeDate},
    /* 29 */ {"Упаковка базы данных невостребованных\n", EventText::PurgeDate},
    /* 30 */ {"Упаковка протокола фискального принтера\n", EventText::PurgeDate},
    /* 31 */ {"Упаковка базы данных аванса\n", EventText::PurgeDate},
    /* 32 */ {"Ошибка аппаратуры COM-порта\n", EventText::None},
    /* 33 */ {"Печать дополнительного чека!\n", EventText::OneValue, "Номер квитанции - "},
    /* 34 */ {"Критическая ошибка при работе с базой данных!\n", EventText::DatabaseError},
    /* 35 */ {"Ошибка при перерисовке кабины!\n", EventText::None},
};

// Ties the table length to kOperatorLogEventCount, so adding an event without its text fails to
// compile.
static_assert(sizeof kEvents / sizeof kEvents[0] == kOperatorLogEventCount,
              "one text per operator log event");

// Positions past the end give an empty text, which is why missing values are written as blanks and
// extra values are never read.
std::string ValueAt(const std::vector<std::string>& values, std::size_t i) {
    return i < values.size() ? values[i] : std::string();
}

std::string EventLines(const EventText& event, const std::vector<std::string>& values) {
    std::string text = event.first;
    switch (event.lines) {
        case EventText::None:
            break;
        case EventText::OneValue:
            text += std::string(event.label) + ValueAt(values, 0) + "\n";
            break;
        case EventText::PurgeDate:
            text += "По дату - " + ValueAt(values, 0) + "\n";
            break;
        case EventText::CashCollection:
            text += "№ квитанции - " + ValueAt(values, 0) + "\n";
            text += "Инкассированно - " + ValueAt(values, 1) + "\n";
            text += "Остаток - " + ValueAt(values, 2) + "\n";
            break;
        case EventText::Range:
            // Exactly two values take the receipt form, for example {"101", "120"} gives "По
            // номерам квитанций:\n101 - 120\n". Any other count, 0, 1, 3, 4 or more, takes the
            // date-and-time form, with blanks for the absent positions.
            if (values.size() == 2) {
                text += "По номерам квитанций:\n" + values[0] + " - " + values[1] + "\n";
            } else {
                text += "По дате и времени:\n" + ValueAt(values, 0) + " " + ValueAt(values, 1) +
                        " - " + ValueAt(values, 2) + " " + ValueAt(values, 3) + "\n";
            }
            break;
        case EventText::DatabaseError:
            text += "Номер ошибки - " + ValueAt(values, 0) + "\n";
            text += "Сообщение об ошибке - " + ValueAt(values, 1) + "\n";
            break;
    }
    return text;
}

// Appends all bytes or none: a failed write is cut back to the size before it.
bool AppendWhole(const std::filesystem::path& file, const std::string& bytes) {
    // O_APPEND makes each write land at the current end of the file. O_CREAT creates a missing
    // file with mode 0644, so a first entry needs no existing file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // The size before writing is the point a failed write is cut back to. If fstat fails, there is
    // no known size and nothing is cut back.
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried at the same offset.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write also counts as failure, so the loop cannot spin without progress.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!ok && sized) {
        // The truncate result does not change the return value; only the write loop and close
        // decide it.
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
    }
    // The descriptor is closed on every path after a successful open. A close error alone also
    // makes the call return false.
    return ::close(fd) == 0 && ok;
}

}  // namespace

// Two values in this order select the receipt-range form of a Range event.
std::vector<std::string> ReceiptRangeValues(std::string first, std::string last) {
    return {std::move(first), std::move(last)};
}

// Four values, in the order the date-and-time branch reads them.
std::vector<std::string> DateTimeRangeValues(std::string startDate, std::string startTime,
                                             std::string endDate, std::string endTime) {
    return {std::move(startDate), std::move(startTime), std::move(endDate), std::move(endTime)};
}

std::string OperatorLogEntry(OperatorLogEvent event, const std::vector<std::string>& values,
                             const LocalDateTime& now, int operatorOnDuty) {
    const int32_t number = OperatorLogEventNumber(event);
    // Every entry starts with the same header: 30 '=' then the date line and the time line.
    std::string text = std::string(30, '=') + "\n" + DateText(now) + "\n" + TimeText(now) + "\n";
    // The program-start entry has no operator line. Every other event writes operatorOnDuty, even
    // when it is 0.
    if (event != OperatorLogEvent::kProgramStart) {
        text += "Оператор - " + std::to_string(operatorOnDuty) + "\n";
    }
    // A number outside the table gets the unrecognised-message line instead of indexing past
    // kEvents.
    if (number >= 0 && number < kOperatorLogEventCount) {
        text += EventLines(kEvents[number], values);
    } else {
        text += "Неопознанное сообщение\n";
    }
    return text;
}

OperatorLog::OperatorLog(std::filesystem::path file, const Clock& clock,
                         std::function<int()> operatorOnDuty, OperatorPrompt& prompt)
    : file_(std::move(file)),
      clock_(clock),
      operatorOnDuty_(std::move(operatorOnDuty)),
      prompt_(prompt) {}

void OperatorLog::LogEvent(OperatorLogEvent event, std::vector<std::string> values) {
    // The success flag is dropped here, because the OperatorLogSink interface returns nothing.
    Write(event, values);
}

bool OperatorLog::Write(OperatorLogEvent event, const std::vector<std::string>& values) {
    // Any thread logs, the booths' engine too: the message never makes the caller wait.
    return WriteWithoutWaiting(event, values);
}

bool OperatorLog::WriteWithoutWaiting(OperatorLogEvent event,
                                      const std::vector<std::string>& values) {
    const bool written = Append(event, values);
    if (!written) {
        // Runs after Append has returned, so the lock is already released. The empty callback
        // means the operator's answer changes nothing.
        prompt_.AskLater(OpenFailedMessage(), [](PromptAnswer) {});
    }
    return written;
}

PromptRequest OperatorLog::OpenFailedMessage() {
    return {kOperatorLogOpenFailed, kOperatorLogOpenCaption, PromptButtons::Ok, PromptIcon::Error};
}

bool OperatorLog::Append(OperatorLogEvent event, const std::vector<std::string>& values) {
    // Read before the lock: the number's owner may be logging while it holds its own lock.
    const int operatorOnDuty =
        event != OperatorLogEvent::kProgramStart && operatorOnDuty_ ? operatorOnDuty_() : 0;
    std::lock_guard lock(mutex_);
    // The clock is read under the lock, so the times are taken in the same order as the entries
    // reach the file.
    const std::string entry = OperatorLogEntry(event, values, clock_.Now(), operatorOnDuty);
    return AppendWhole(file_, Utf8ToCp1251(entry));
}

}  // namespace miradel
