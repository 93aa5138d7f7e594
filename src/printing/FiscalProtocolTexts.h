#pragma once
// The DESR texts of the fiscal protocol table, by result code.

#include <string>

namespace miradel {

// Меркурий 130Ф driver results (10 is the program's own code for a failed close).
std::string M130ProtocolText(int code);
// Меркурий 114.1Ф worker events: 0, 100, 101, 102.
std::string M114ProtocolText(int code);
// Меркурий 114.1Ф component errors 1..18.
std::string M114ComponentErrorText(int code);

// The row of a document the worker set aside; its FLAG is the register's last result.
inline constexpr const char* kSetAsideText = "Документ отложен";

inline constexpr int kM130TransferError = 1;  // "Ошибка передачи": no answer came
inline constexpr int kM130EmptyCheck = 4;     // "Пустой чек"
inline constexpr int kM130BadOperation = 5;   // "Недопустимая опер."
inline constexpr int kM130CloseFailed = 10;
inline constexpr int kM114NoAnswer = 3;  // "ККМ не отвечает"
inline constexpr int kM114DayOpened = 100;
inline constexpr int kM114DayClosed = 101;
inline constexpr int kM114DayWasOpen = 102;

}  // namespace miradel
