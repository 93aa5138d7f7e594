/*
 * Holds the dial-around service's operator-facing texts as compile-time string views, each message
 * followed by the caption for its title, plus two file-chooser filters.
 */
#pragma once
// The dial-around service's own texts: its messages and their titles.

#include <string_view>

namespace miradel::around {

// Each message is used together with the caption constant right after it.
inline constexpr std::string_view kNoBooth = "Кабина обзвона отсутствует в системе!";
inline constexpr std::string_view kNoBoothCaption = "Error Around";
inline constexpr std::string_view kAutonomous = "Обзвон в автономе не работает!";
inline constexpr std::string_view kAutonomousCaption = "Error Around";
inline constexpr std::string_view kRunGoing = "Кабина обзвона активна!";
inline constexpr std::string_view kRunGoingCaption = "Error Access Table";
inline constexpr std::string_view kListFormed = "Новая таблица обзвона сформирована";
inline constexpr std::string_view kListFormedCaption = "Form Around";
inline constexpr std::string_view kListNotFormed = "Ошибка при формировании таблицы обзвона";
inline constexpr std::string_view kListNotFormedCaption = "Error Form";
inline constexpr std::string_view kNumberNotFound = "Номер не найден!?";
inline constexpr std::string_view kNumberNotFoundCaption = "Error search";
// Pairs of description and patterns are separated by '|', and patterns inside a pair by ';'.
inline constexpr std::string_view kListFileFilter = "текст, данные|*.txt;*.dat; |Все файлы|*.*";
inline constexpr std::string_view kSoundFileFilter = "Файлы сообщений (*.wav)|*.wav";

}  // namespace miradel::around
