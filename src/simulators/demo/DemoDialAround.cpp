/*
 * Sets up a dial-around line in a demo folder. It writes a message file (espeak-ng speech, or a
 * tone when that fails) and a short list of numbers. On a fresh folder it also puts a dial-around
 * booth on kDemoAroundPanel in kabin.cfg and points app.cfg's around fields at that panel. Whether
 * the message file existed before the call decides the rest: if it was there, the booth and the
 * config were set on an earlier run and are left untouched. Every file goes through
 * WriteFileAtomically, and the first error string returned ends the sequence.
 */
#include "simulators/demo/DemoDialAround.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "sound/SoundImage.h"
#include "state/AppConfig.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "state/StateFiles.h"

// Passed to posix_spawnp so espeak-ng inherits this process's environment.
extern char** environ;

namespace miradel::office {

namespace {

constexpr const char* kPhrase =
    "Уважаемый абонент! За вашим телефоном числится задолженность. Просим оплатить счёт.";

// espeak-ng writes the phrase as a WAV file; false when it is not installed or fails.
bool Speak(const std::filesystem::path& file) {
    // argv points into the strings of `out` and `args`, which stay alive until Speak returns.
    const std::string out = file.string();
    std::vector<std::string> args{"espeak-ng", "-v", "ru", "-s", "140", "-w", out, kPhrase};
    // posix_spawnp takes mutable char pointers; data() on the non-const strings gives them without
    // copying, and the array must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A non-zero return means no process was started, for example when espeak-ng is not on PATH.
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // Only a normal exit with status 0 counts; being killed by a signal or exiting with an error
    // sends the caller to the tone.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    // The written WAV is also loaded as sound, so a file the sound loader rejects counts as
    // failure and is replaced by the tone.
    return LoadSoundFile(file).error == SoundLoadError::kNone;
}

}  // namespace

std::string AddDemoDialAround(const std::filesystem::path& folder) {
    const auto message = folder / "around.waw";
    // A folder that has its message already has its line too: what the demo's user changed
    // since stays as it is.
    const bool fresh = !std::filesystem::exists(message);
    // Speech is tried only on a fresh folder; on failure the tone is written atomically over
    // whatever espeak-ng may have left at that path.
    if (fresh && !Speak(message)) {
        const std::vector<uint8_t> tone = ToneWav(4000, 440);
        if (auto error = WriteFileAtomically(message, tone); !error.empty()) {
            return error;
        }
    }
    // The list is checked apart from `fresh`, so a deleted list is written again even in a folder
    // that already has its message.
    if (!std::filesystem::exists(folder / kDemoAroundList)) {
        // CRLF line endings, as in the office's other text files.
        const std::string list = "2345671\r\n2345672\r\n2345673\r\n2345674\r\n2345675\r\n";
        if (auto error = WriteFileAtomically(folder / kDemoAroundList,
                                             std::vector<uint8_t>(list.begin(), list.end()));
            !error.empty()) {
            return error;
        }
    }
    if (!fresh) {
        return {};
    }
    // The line joins the booths the folder has (automatic booths when it has none yet).
    KabinData kabin;
    // These defaults are used only when kabin.cfg is missing or has the wrong size: every panel is
    // an automatic booth with state 1, numbered panel + 1.
    for (int panel = 0; panel < kBoothCount; ++panel) {
        kabin.Record(panel) = {1, static_cast<int16_t>(panel + 1), KindCode(BoothKind::kAvtomat),
                               0};
    }
    // Only a read of exactly KabinData::kSize bytes replaces the defaults; a failed or short read
    // keeps the automatic booths.
    if (const FileRead file = ReadRegularFile(folder / kKabinCfgName, KabinData::kSize);
        file.Ok() && file.bytes.size() == KabinData::kSize) {
        KabinData::Bytes bytes{};
        std::copy(file.bytes.begin(), file.bytes.end(), bytes.begin());
        kabin = KabinData::FromBytes(bytes);
    }
    // Replaces whatever booth kabin.cfg had at index kDemoAroundPanel.
    kabin.Record(kDemoAroundPanel) = {1, static_cast<int16_t>(kDemoAroundPanel + 1),
                                      KindCode(BoothKind::kAround), 0};
    const auto kabinBytes = kabin.ToBytes();
    if (auto error = WriteFileAtomically(
            folder / kKabinCfgName, std::vector<uint8_t>(kabinBytes.begin(), kabinBytes.end()));
        !error.empty()) {
        return error;
    }
    // The result of LoadAppConfig is not looked at: without an app.cfg the defaults are written,
    // with the two around fields set.
    AppConfig config{AppConfigData::Defaults()};
    LoadAppConfig(folder, config);
    config.Set(appcfg::kAroundPanel, kDemoAroundPanel);
    config.Set(appcfg::kAroundHours, std::string(24, '1'));
    const AppConfigData data = config.Copy();
    const auto& bytes = data.bytes();
    return WriteFileAtomically(folder / kAppCfgName,
                               std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace miradel::office
