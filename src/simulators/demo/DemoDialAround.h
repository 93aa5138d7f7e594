#pragma once
// The demonstration office's dial-around line: on a fresh demo folder the last panel is a
// dial-around booth, with a short message (espeak-ng's spoken phrase where it is installed,
// else a tone, made here and never fetched) and a small list of numbers.

#include <filesystem>
#include <string>

namespace miradel::office {

inline constexpr int kDemoAroundPanel = 15;  // panel 16
inline constexpr const char* kDemoAroundList = "around.txt";

// Adds what is missing of the above to `folder` (after PrepareDemoFolder and the other
// booths' placing): a folder without the message gets the line on panel 16 beside the booths
// its kabin.cfg has; a folder with it is left as it is. Empty on success, else what failed.
std::string AddDemoDialAround(const std::filesystem::path& folder);

}  // namespace miradel::office
