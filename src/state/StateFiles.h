#pragma once
// Loading and saving the three state files of the working folder: app.cfg, kabin.cfg and
// kassa.dat. The images in memory are the truth; the files mirror them.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/AtomicFile.h"
#include "state/AppConfig.h"
#include "state/KabinCfg.h"
#include "state/KassaDat.h"
#include "state/LoadError.h"

namespace miradel {

inline constexpr const char* kAppCfgName = "app.cfg";
inline constexpr const char* kKabinCfgName = "kabin.cfg";
inline constexpr const char* kKassaDatName = "kassa.dat";

// The texts start-up stops with when one of the files is there but cannot be used.
inline constexpr const char* kAppCfgError = "Error open file app.cfg";
inline constexpr const char* kKabinCfgError = "Error open kabin.cfg";
inline constexpr const char* kKassaDatError = "Error open kassa.dat";

// The images are written whole at their exact sizes (632, 192 and 32 bytes). A few bytes more
// are taken as junk a copy tool left behind, with a warning; a file beyond one page is not one
// of these files and is refused.
inline constexpr std::size_t kStateFileBound = 4096;

// kassa.dat must be a regular file holding its 32 bytes: counters of real money are never
// guessed. `cutShort` (may be null) is set when the file is there but shorter, as a power cut
// can leave it: the office then takes the counters from the money journal, when it has them.
std::optional<LoadError> LoadKassa(const std::filesystem::path& folder, KassaImage& kassa,
                                   bool* cutShort = nullptr);

struct KabinLoad {
    bool opened = false;
    std::string warning;             // a short or oversized file, for the engineer
    std::optional<LoadError> error;  // "Error open kabin.cfg": start-up stops
};

// Reads kabin.cfg into the image. A short file gives the records it holds; the records it
// lacks read as zero, that is disabled positions. A missing file is no error (the booths get
// their defaults); a file that is there but is no regular file, or is too large or unreadable,
// stops start-up rather than lose the advances it may hold.
KabinLoad LoadKabin(const std::filesystem::path& folder, KabinImage& kabin);

struct AppConfigLoad {
    bool createdWithDefaults = false;  // the first tick warns the operator
    std::string warning;               // a short or oversized file, for the engineer
    std::string writeError;            // the default file could not be written
    std::optional<LoadError> error;    // "Error open file app.cfg": start-up stops
};

// Reads app.cfg into the image; when it is missing, fills the image with the defaults and
// writes a new file. A short file keeps the defaults for the bytes it lacks and is marked
// dirty so that the save timer writes it back whole. A file that is there but cannot be used
// (no regular file, too large, unreadable, a negative price) is an error and the image is left
// as it was: its receipt counters are never replaced by the defaults.
AppConfigLoad LoadAppConfig(const std::filesystem::path& folder, AppConfig& config);

// A settings window saving its fields: when app.cfg cannot be opened the change is dropped
// and false returned (the window closes without a message). Otherwise the change is made to
// the image and the whole image written at once. The image, not the file, is the base, so a
// counter moved in the last half second is not lost to the file's older copy.
bool ApplySettings(const std::filesystem::path& folder, AppConfig& config,
                   const std::function<void(AppConfigData&)>& change);

// Writes the dirty images every 500 ms (the caller's timer calls Fire), and all of app.cfg
// and kassa.dat once more at exit. A file that cannot be written keeps its flag and is tried
// again on the next firing; nothing is shown to the operator.
//
// Each file is replaced atomically, so a kill never tears one. Every 500 ms kassa.dat and
// kabin.cfg are left for the system to write back: the money journal holds their state,
// durably, with every movement and wins over them at start-up, so a power cut that leaves
// one of them old or cut short loses nothing (and the money movement costs one disk sync,
// the journal's, not three). app.cfg, whose settings nothing else keeps, is synced whenever
// it is written, and every file is at exit.
class SaveTimer {
  public:
    SaveTimer(std::filesystem::path folder, AppConfig& config, KassaImage& kassa,
              KabinImage& kabin);

    // app.cfg, then kassa.dat, then kabin.cfg, each only when dirty; `exit` writes kassa.dat
    // and kabin.cfg whatever their flags and syncs all three.
    void Fire(bool exit = false);
    bool SaveAll();  // app.cfg and kassa.dat unconditionally; true when both were written

    std::string LastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }

  private:
    template <class Image>
    bool Save(Image& image, const char* name, FileSync sync = FileSync::kToDisk);

    std::filesystem::path folder_;
    AppConfig& config_;
    KassaImage& kassa_;
    KabinImage& kabin_;
    mutable std::mutex mutex_;  // the timer's thread and the exit may write at once
    std::string lastError_;
};

}  // namespace miradel
