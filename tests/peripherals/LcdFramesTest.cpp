/*
 * Checks BuildLcdFrame byte for byte. A message's address, type and value, together with the
 * twelve loaded texts, become a frame that starts and ends with 0x90. Text frames put 1 and 0
 * after the address and split their two lines with 0x8A. Lamp, digit and service frames carry a
 * short command instead. A table covers each type and its edge values, and two sweeps show that
 * texts are copied unescaped and that no frame grows past kLcdFrameCapacity.
 */
#include "peripherals/LcdFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace miradel {
namespace {

using Bytes = std::vector<uint8_t>;

// The cast keeps the low 8 bits of each int, so the table can write bytes and characters as plain
// literals.
Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Copies the string's bytes as they are, with no change of encoding.
Bytes S(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

LcdTexts SampleTexts() {
    LcdTexts t;
    t.lines = {"AB",   "CD",     "ON", "unused", "DIAL", "unused",
               "TALK", "unused", "E1", "E2",     "N1",   "N2"};
    return t;
}

struct FrameCase {
    const char* name;
    int address;
    int type;
    int32_t value;
    Bytes expected;
};

TEST(LcdFrames, EveryMessageTypeAndItsEdges) {
    // Worked values: the amount 1505 prints as "15.05" and 7 as "0.07", each after seven spaces.
    // Talk seconds go high byte first: 300 gives 0x01 0x2C, and 0x12345 keeps only 0x23 0x45.
    // Digit 0 appends 0x30, but 208 gives 0x30 + 208 = 256, which is 0 in a byte, so no digit byte
    // is sent. Types 5 and -1 use fixed texts, not the loaded ones.
    const FrameCase cases[] = {
        {"texts of type 1 for booth 0", 0, 1, 0,
         B({0x90, 0x00, 0x01, 0x00, 0x41, 0x42, 0x8A, 0x43, 0x44, 0x90})},
        {"amount of type 2", 5, 2, 1505,
         Cat({B({0x90, 5, 1, 0}), S("ON"), B({0x8A}), S("       15.05"), B({0x90})})},
        {"small amount of type 2", 5, 2, 7,
         Cat({B({0x90, 5, 1, 0}), S("ON"), B({0x8A}), S("       0.07"), B({0x90})})},
        {"handset up: the second line empty", 2, 3, 0,
         Cat({B({0x90, 2, 1, 0}), S("DIAL"), B({0x8A, 0x90})})},
        {"first digit", 2, 4, 7, Cat({B({0x90, 2, 1, 0}), S("DIAL"), B({0x8A, '7', 0x90})})},
        {"talk counter of 300 s", 9, 6, 300,
         Cat({B({0x90, 9, 1, 5, 0x01, 0x2C}), S("TALK"), B({0x90})})},
        {"talk counter with a zero high byte", 9, 6, 44,
         Cat({B({0x90, 9, 1, 5, 0x00, 0x2C}), S("TALK"), B({0x90})})},
        {"talk counter takes the low 16 bits", 9, 6, 0x12345,
         Cat({B({0x90, 9, 1, 5, 0x23, 0x45}), S("TALK"), B({0x90})})},
        {"dialling error", 1, 9, 0,
         Cat({B({0x90, 1, 1, 0}), S("E1"), B({0x8A}), S("E2"), B({0x90})})},
        {"advance used up", 1, 10, 0,
         Cat({B({0x90, 1, 1, 0}), S("N1"), B({0x8A}), S("N2"), B({0x90})})},
        {"digit 0 appended", 4, 27, 0, B({0x90, 4, 0x02, 0x02, 0x30, 0x90})},
        {"a digit character of zero ends its piece", 4, 27, 208, B({0x90, 4, 0x02, 0x02, 0x90})},
        {"lamp off at cell 7", 7, 28, 0, B({0x90, 0x07, 0x01, 0x07, 0x90})},
        {"lamp on at cell 7", 7, 29, 0, B({0x90, 0x07, 0x01, 0x06, 0x90})},
        {"lamp on at cell 0", 0, 29, 0, B({0x90, 0x00, 0x01, 0x06, 0x90})},
        {"service frame to every terminal", 3, 30, 0, B({0x90, 0xFF, 0x01, 0xFF, 0x90})},
        {"type 5 has no layout of its own", 3, 5, 0,
         Cat({B({0x90, 3, 1, 0}), S("      DEFAULT"), B({0x8A}), S("       MESSAGE"), B({0x90})})},
        {"nor has a negative type", 3, -1, 0,
         Cat({B({0x90, 3, 1, 0}), S("      DEFAULT"), B({0x8A}), S("       MESSAGE"), B({0x90})})},
        {"broadcast of type 1", 255, 1, 0,
         B({0x90, 0xFF, 0x01, 0x00, 0x41, 0x42, 0x8A, 0x43, 0x44, 0x90})},
    };
    const LcdTexts texts = SampleTexts();
    for (const FrameCase& c : cases) {
        MLCD message;
        message.address = static_cast<uint8_t>(c.address);
        // Raw ints are cast as they are, so unhandled values such as 5 and -1 reach the builder
        // unchanged.
        message.type = static_cast<LcdMessage>(c.type);
        message.value = c.value;
        EXPECT_EQ(BuildLcdFrame(message, texts), c.expected) << c.name;
    }
}

TEST(LcdFrames, EmptyTextsAndDelimitersInsideTexts) {
    MLCD off;
    off.address = 4;
    off.type = LcdMessage::kSwitchedOff;
    // With no texts loaded, the switched-off frame keeps its layout: only the 0x8A split stands
    // between the two empty lines.
    EXPECT_EQ(BuildLcdFrame(off, LcdTexts{}), B({0x90, 4, 1, 0, 0x8A, 0x90}));

    LcdTexts odd;
    odd.lines[kTextOff1] = "\x90\x8A";  // the frame bytes inside a text go as they are
    odd.lines[kTextOff2] = "\xC0";
    // Expected bytes: the text's own 0x90 and 0x8A, then the split 0x8A, then 0xC0; nothing is
    // escaped or doubled.
    EXPECT_EQ(BuildLcdFrame(off, odd), B({0x90, 4, 1, 0, 0x90, 0x8A, 0x8A, 0xC0, 0x90}));
}

// Whatever texts and values it gets, a frame fits the transmitter's buffer and is framed.
TEST(LcdFrames, NoFrameOutgrowsTheBuffer) {
    LcdTexts longest;
    for (std::string& line : longest.lines) {
        line.assign(200, '\xFF');  // longer than any loaded text can be
    }
    // Types from -3 to 40 run past the handled set on both sides, and the values include both
    // int32 extremes, so amount and counter formatting meet their widest inputs.
    for (int type = -3; type <= 40; ++type) {
        for (const int32_t value : {0, 7, -1505, INT32_MIN, INT32_MAX}) {
            MLCD message;
            message.address = 200;
            message.type = static_cast<LcdMessage>(type);
            message.value = value;
            for (const LcdTexts& texts : {LcdTexts{}, longest}) {
                const Bytes frame = BuildLcdFrame(message, texts);
                ASSERT_LE(frame.size(), kLcdFrameCapacity) << type;
                // Five bytes is the shortest frame in the table: a lamp or service command between
                // the two 0x90 delimiters.
                ASSERT_GE(frame.size(), 5u) << type;
                EXPECT_EQ(frame.front(), 0x90);
                EXPECT_EQ(frame.back(), 0x90);
            }
        }
    }
}

}  // namespace
}  // namespace miradel
