// The indexed lookups must answer exactly as the plain walks of the lists in file order, on
// tables full of the cases where the two could part: overlapping and repeated texts, '*'
// entries anywhere, texts with other characters, repeated and missing zones; and go on doing
// so when the day marks are re-read or another set is loaded beside them.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TariffFolder.h"
#include "tariff/FirstMatchIndex.h"
#include "tariff/LinearLookup.h"

namespace miradel {
namespace {

using testing::TariffFolder;

int Pick(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Mostly short texts over few digits, so that they overlap often.
std::string TableText(std::mt19937& rng, int maxLength) {
    const int kind = Pick(rng, 0, 39);
    std::string text;
    if (kind == 0) {
        text = "*";
    } else if (kind == 1) {
        text = "*" + std::to_string(Pick(rng, 0, 99));
    } else if (kind == 2) {
        text = std::to_string(Pick(rng, 0, 9)) + "a";
    }
    const int length = Pick(rng, 1, maxLength);
    while (static_cast<int>(text.size()) < length) {
        text += static_cast<char>('0' + Pick(rng, 0, 3));
    }
    return text;
}

std::string Subject(std::mt19937& rng) {
    std::string digits;
    const bool wide = Pick(rng, 0, 9) == 0;
    for (int i = Pick(rng, 0, 12); i > 0; --i) {
        digits += static_cast<char>('0' + Pick(rng, 0, wide ? 9 : 3));
    }
    if (Pick(rng, 0, 49) == 0 && !digits.empty()) {
        digits[Pick(rng, 0, static_cast<int>(digits.size()) - 1)] = 'a';
    }
    return digits;
}

constexpr int kFiles = 6;

// Marks of every kind: ordinary, preferential, and other characters priced as preferential.
std::string RandomYear(std::mt19937& rng) {
    std::string year;
    for (int m = 0; m < kMonths; ++m) {
        for (std::size_t d = 0; d < kYearDays; ++d) {
            year += "0012"[Pick(rng, 0, 3)];
        }
        year += "\n";
    }
    return year;
}

void WriteRandomSet(const TariffFolder& folder, std::mt19937& rng) {
    std::string prefixes;
    for (int i = Pick(rng, 1, 60); i > 0; --i) {
        prefixes += TableText(rng, 4) + "-" + std::to_string(Pick(rng, 0, kFiles - 1)) + "-" +
                    std::to_string(Pick(rng, 5, 12)) + "-" + std::to_string(Pick(rng, 3, 8)) + "\n";
    }
    folder.Write("prefix.dat", prefixes);
    for (int n = 0; n < kFiles; ++n) {
        std::string codes;
        for (int i = Pick(rng, 0, 80); i > 0; --i) {
            codes += TableText(rng, 5) + " " + std::to_string(Pick(rng, 0, 10)) + " Z\n";
        }
        folder.Write("kz_" + std::to_string(n) + ".dat", codes);
        std::string tariffs;
        for (int i = Pick(rng, 0, 20); i > 0; --i) {
            const std::string zone = "T" + std::to_string(Pick(rng, 0, 9));
            for (int line = 0; line < 2; ++line) {
                tariffs += zone;
                for (int hour = 0; hour < kHours; ++hour) {
                    tariffs += " " + std::to_string(Pick(rng, 0, 3) * 100);
                }
                tariffs += "\n";
            }
        }
        folder.Write("zt_" + std::to_string(n) + ".dat", tariffs);
    }
    folder.Write("year.dat", RandomYear(rng));
}

struct Tally {
    int priced = 0;
    int asked = 0;
};

// Asks the engine and the plain walks of its lists about random numbers at random moments.
void ExpectSameAnswers(const TRFTOR& engine, TariffFolder& folder, std::mt19937& rng, int questions,
                       Tally& tally) {
    for (int n = -1; n <= kFiles; ++n) {
        for (int zone = -1; zone <= 16; ++zone) {
            ASSERT_EQ(engine.FindTariff(n, zone), LinearFindTariff(engine, n, zone));
        }
    }
    for (int q = 0; q < questions; ++q) {
        const std::string digits = Subject(rng);
        folder.clock.Set({2024, Pick(rng, 1, 12), Pick(rng, 1, 28), Pick(rng, 0, 23), 0, 0, 0});
        ASSERT_EQ(engine.FindPrefix(digits), LinearFindPrefix(engine, digits)) << digits;
        ASSERT_EQ(engine.FindCode(digits), LinearFindCode(engine, digits)) << digits;
        const int32_t now = engine.TariffNow(digits);
        ASSERT_EQ(now, LinearTariffNow(engine, folder.clock, digits)) << digits;
        const int hour = Pick(rng, -2, 25);
        ASSERT_EQ(engine.TariffAtHour(digits, hour),
                  LinearTariffAtHour(engine, folder.clock, digits, hour))
            << digits << " at " << hour;
        tally.priced += now >= 0 ? 1 : 0;
        ++tally.asked;
    }
}

TEST(TariffIndex, AnswersAsTheWalkInFileOrder) {
    std::mt19937 rng(19570412);
    Tally tally;
    for (int round = 0; round < 25; ++round) {
        TariffFolder folder;
        WriteRandomSet(folder, rng);
        const TariffLoad load = folder.Load();
        ASSERT_TRUE(load.engine) << load.error->detail;
        const TRFTOR& engine = *load.engine;
        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(engine, folder, rng, 1500, tally));

        // New day marks: the prices the index leads to follow them at once.
        folder.Write("year.dat", RandomYear(rng));
        ASSERT_FALSE(load.engine->LoadYear());
        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(engine, folder, rng, 500, tally));

        // A set loaded from rewritten files answers from its own tables, and the engine loaded
        // before goes on answering from its own.
        WriteRandomSet(folder, rng);
        const TariffLoad reload = folder.Load();
        ASSERT_TRUE(reload.engine) << reload.error->detail;
        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(*reload.engine, folder, rng, 500, tally));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(engine, folder, rng, 500, tally));
    }
    // The tables must be rich enough that many numbers get a price and many do not.
    EXPECT_GT(tally.priced, tally.asked / 5) << tally.priced << " of " << tally.asked;
    EXPECT_LT(tally.priced, tally.asked * 4 / 5);
}

TEST(TariffIndex, FirstMatchOfAnyTextsAndSubjects) {
    std::mt19937 rng(4242);
    const std::string alphabet = "0123*a9";
    auto anyText = [&](int maxLength) {
        std::string text;
        for (int i = Pick(rng, 0, maxLength); i > 0; --i) {
            text += alphabet[Pick(rng, 0, static_cast<int>(alphabet.size()) - 1)];
        }
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> texts;
        FirstMatchIndex index;
        // Each text carries a leaf naming it; every other round the leaves are resolved anew
        // after the list is complete.
        BasicFirstMatchIndex<int32_t> leafed;
        const bool resolved = round % 2 == 1;
        for (int i = Pick(rng, 0, 40); i > 0; --i) {
            texts.push_back(anyText(4));
            index.Add(texts.back());
            leafed.Add(texts.back(), resolved ? -7 : static_cast<int32_t>(texts.size()) - 1);
        }
        if (resolved) {
            leafed.ResolveLeaves([](int32_t position) { return 1000 + position; });
        }
        for (int q = 0; q < 100; ++q) {
            const std::string subject = anyText(6);
            int32_t expected = FirstMatchIndex::kNone;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (LeadingTextMatches(texts[i], subject)) {
                    expected = static_cast<int32_t>(i);
                    break;
                }
            }
            ASSERT_EQ(index.Find(subject), expected) << '"' << subject << '"';
            const auto match = leafed.FindMatch(subject);
            ASSERT_EQ(match.position, expected) << '"' << subject << '"';
            if (expected == FirstMatchIndex::kNone) {
                ASSERT_EQ(match.leaf, nullptr) << '"' << subject << '"';
            } else {
                ASSERT_NE(match.leaf, nullptr) << '"' << subject << '"';
                EXPECT_EQ(*match.leaf, resolved ? 1000 + expected : expected)
                    << '"' << subject << '"';
            }
        }
    }
}

}  // namespace
}  // namespace miradel
