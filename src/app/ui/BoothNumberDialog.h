#pragma once
// "Ввести номер": the booth command by physical number ("Кабина") asks for the number in a
// small window with one input. OK or Enter accepts, Escape closes.
#include <optional>
#include <string>

class QWidget;

namespace miradel {

// The typed text, or nothing when the window is closed without OK.
std::optional<std::string> AskBoothNumber(QWidget* parent = nullptr);

}  // namespace miradel
