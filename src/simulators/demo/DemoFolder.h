#pragma once
// The demonstration office's working folder: the example texts, tariffs and printer choice
// (kept in UTF-8 beside this program's sources and written in Windows-1251 as the office
// reads them), an empty till, and an app.cfg set up for the simulated controller.
#include <filesystem>
#include <string>
#include "common/BoothCodes.h"

namespace miradel::office {

// $XDG_DATA_HOME/miradel/demo, else ~/.local/share/miradel/demo.
std::filesystem::path DefaultDemoFolder();

// Creates what is missing; files already there are kept, so a second run goes on from the
// first one's till and receipts. Empty on success, otherwise what failed.
std::string PrepareDemoFolder(const std::filesystem::path& folder,
                              const std::filesystem::path& examples);

// The demo's LCD and DTMF line: COM2, unless the controller is there.
inline constexpr int kDemoLcdCom = 1;

// Turns the LCD texts, DTMF and lamps on in the folder's app.cfg, on kDemoLcdCom when the
// line's port is the controller's. Only the demo does: the other programs that start from the
// demo's files run the office without the line. Empty on success, otherwise what failed.
std::string SwitchLcdLineOn(const std::filesystem::path& folder);

// The demo's booths, when the folder has none yet: automatic booths, and on the three
// positions up to `lastPanel` (0-based) a remote line, a universal booth and a fax booth, so a
// newcomer sees every advance kind. Only the demo does: the programs that play an office day on the
// demo's files keep the automatic booths. Empty on success, otherwise what failed.
std::string PlaceEveryBoothKind(const std::filesystem::path& folder,
                                int lastPanel = kBoothCount - 1);

// The remote station's server of the folder on ports the system picks, on this computer only:
// for the programs that run many offices side by side (the day simulator, the crash probes).
std::string ListenOnFreeRemotePorts(const std::filesystem::path& folder);

// Points COM port `comIndex` of the folder's ports.cfg at `device`.
std::string PointPortAt(const std::filesystem::path& folder, int comIndex,
                        const std::string& device);

}  // namespace miradel::office
