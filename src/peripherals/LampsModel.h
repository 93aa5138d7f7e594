#pragma once
// The lamps window ("Лампы") as data: sixteen rows "Кабина 1  -" .. "Кабина 16 -", each with
// the cell of that booth's lamp on the lamp unit (app.cfg, one byte per panel position).
//
// "Применить" takes the cells only when every field holds a whole number 0..99: a field that
// does not is named in the message and nothing is stored, so the table is never left half
// changed. The window shows the model and forwards what the operator does.

#include <array>
#include <optional>
#include <string>

#include "common/BoothCodes.h"
#include "state/AppConfig.h"

namespace miradel {

inline constexpr const char* kLampsTitle = "Лампы";
inline constexpr const char* kLampCellWord = "ячейка";
inline constexpr int kLampCellMax = 99;

// "Кабина 1  -" for panel 0, "Кабина 16 -" for panel 15.
std::string LampRowCaption(int panel);

class LampsModel {
  public:
    explicit LampsModel(AppConfig& config);

    const std::string& Field(int panel) const { return fields_.at(panel); }
    void SetField(int panel, std::string text);

    // Stores the cells and marks app.cfg for saving; otherwise the message for the operator
    // and nothing stored.
    std::optional<std::string> Apply();

  private:
    AppConfig& config_;
    std::array<std::string, kBoothCount> fields_;
};

}  // namespace miradel
