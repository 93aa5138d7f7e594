// lcd.cfg, the terminals' texts, as the loader reads it from the working folder, and every frame
// the line would build with those texts: whatever the file holds, a frame fits the terminal's
// 80 bytes.

#include <cstdlib>

#include "FuzzSupport.h"
#include "peripherals/LcdFrames.h"
#include "peripherals/LcdTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile("lcd.cfg", data, size);
    const LcdTextsLoad load = LoadLcdTexts(fuzz::Folder());
    const LcdTexts parsed = ParseLcdTexts(fuzz::Text(data, size));
    static const LcdMessage kTypes[] = {
        LcdMessage::kSwitchedOff,   LcdMessage::kSwitchedOn, LcdMessage::kHandsetUp,
        LcdMessage::kFirstDigit,    LcdMessage::kTalk,       LcdMessage::kError,
        LcdMessage::kAdvanceUsedUp, LcdMessage::kDigit,      LcdMessage::kLampOff,
        LcdMessage::kLampOn,        LcdMessage::kService,    LcdMessage{}};
    static const int32_t kValues[] = {0, 7, 100000, -1, 2147483647};
    for (const LcdTexts* texts : {&load.texts, &parsed}) {
        for (LcdMessage type : kTypes) {
            for (int32_t value : kValues) {
                MLCD message;
                message.address = 3;
                message.type = type;
                message.value = value;
                if (BuildLcdFrame(message, *texts).size() > kLcdFrameCapacity) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
