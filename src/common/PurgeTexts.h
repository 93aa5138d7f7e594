#pragma once
// The texts every purge window shows, one definition for the store's purge and the windows
// over it.

namespace miradel {

inline constexpr const char* kPurgeWarning =
    "ВНИМАНИЕ - при нажатии кнопки Очистка будут удалены записи из базы данных по указанную "
    "администратором дату Включительно!!!";
inline constexpr const char* kPurgeDatePrompt = "Ввести дату  чч.мм.гг";
inline constexpr const char* kPurgeReady = "Готовность";
inline constexpr const char* kPurgeWait = "Ждите !";
inline constexpr const char* kPurgeDone = "База очищена!";
inline constexpr const char* kPackDone = "Упаковано!";
inline constexpr const char* kPackFailed = "Ошибка!";

}  // namespace miradel
