/*
 * Checks the lamp-cell table: sixteen rows, one per booth, shown from the kLampMap cells loaded
 * from app.cfg and written back only by Apply. Apply accepts whole numbers 0..99 with blanks
 * around them. If any field is refused, it changes no cell, leaves the config clean and returns a
 * refusal that starts with that row's caption.
 */
#include "peripherals/LampsModel.h"

#include <gtest/gtest.h>

#include "state/AppConfigFields.h"

namespace miradel {
namespace {

std::array<uint8_t, 16> StoredCells() {
    // Cell i holds 3 * i, so row 15 shows 45.
    std::array<uint8_t, 16> cells{};
    for (int i = 0; i < 16; ++i) {
        cells[i] = static_cast<uint8_t>(i * 3);
    }
    return cells;
}

// As read from app.cfg: nothing to save.
void LoadCells(AppConfig& config) {
    AppConfigData data = AppConfigData::Defaults();
    data.Set(appcfg::kLampMap, StoredCells());
    config.Load(data);
}

TEST(LampsModel, RowsShowTheStoredCells) {
    EXPECT_EQ(LampRowCaption(0), "Кабина 1  -");
    EXPECT_EQ(LampRowCaption(15), "Кабина 16 -");
    AppConfig config;
    LoadCells(config);
    LampsModel model(config);
    EXPECT_EQ(model.Field(0), "0");
    EXPECT_EQ(model.Field(15), "45");
}

TEST(LampsModel, ApplyTakesEveryCellOrNone) {
    struct Case {
        const char* name;
        int panel;
        const char* text;
        bool taken;
        int cell;
    };
    const Case cases[] = {
        {"a cell", 2, "7", true, 7},
        {"blanks around it", 2, " 7 ", true, 7},
        {"the highest", 2, "99", true, 99},
        {"an empty field", 5, "", false, 0},
        {"beyond two digits", 5, "100", false, 0},
        {"negative", 5, "-1", false, 0},
        {"not a number", 5, "7a", false, 0},
        {"beyond any number", 5, "99999999999", false, 0},
    };
    for (const Case& c : cases) {
        AppConfig config;
        LoadCells(config);
        LampsModel model(config);
        model.SetField(0, "11");  // a change above the faulty field is not taken either
        model.SetField(c.panel, c.text);
        // An empty optional means every field was taken and the config became dirty.
        const std::optional<std::string> refusal = model.Apply();
        const std::array<uint8_t, 16> cells = config.Get(appcfg::kLampMap);
        EXPECT_EQ(!refusal.has_value(), c.taken) << c.name;
        EXPECT_EQ(config.Dirty(), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(cells[c.panel], c.cell) << c.name;
            EXPECT_EQ(cells[0], 11) << c.name;
        } else {
            EXPECT_EQ(cells, StoredCells()) << c.name;
            EXPECT_EQ(refusal->rfind(LampRowCaption(c.panel), 0), 0u) << *refusal;
        }
    }
}

}  // namespace
}  // namespace miradel
