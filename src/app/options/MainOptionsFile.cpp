/*
 * Applies the options window to app.cfg on disk. It reads the current file, pads it to a full
 * image with the defaults, lets the model write its fields over that image, and replaces the file
 * atomically. It also formats and appends the date and time lines that app.log gets when it is
 * switched on.
 */
#include "app/options/MainOptionsFile.h"

#include <algorithm>

#include "common/AtomicFile.h"
#include "common/DateText.h"
#include "common/RegularFile.h"
#include "state/StateFiles.h"

namespace miradel {

MainOptionsSave ApplyMainOptionsToFolder(const std::filesystem::path& folder,
                                         const MainOptionsModel& model) {
    MainOptionsSave save;
    const auto path = folder / kAppCfgName;
    const FileRead file = ReadRegularFile(path, kStateFileBound);
    if (!file.Ok()) {
        return save;
    }
    AppConfigData::Bytes image = AppConfigData::Defaults().bytes();
    // Bytes past the image size are dropped, and missing bytes keep the defaults.
    std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), image.size()), image.begin());
    save.outcome = model.Apply(AppConfigData::FromBytes(image));
    const auto& out = save.outcome.config.bytes();
    save.error = WriteFileAtomically(path, out.data(), out.size());
    save.written = save.error.empty();
    return save;
}

std::string AppLogSwitchOnLines(const LocalDateTime& now) {
    return DateText(now) + "\n" + TimeText(now) + "\n";
}

bool AppendAppLogSwitchOn(const std::filesystem::path& appLog, const LocalDateTime& now) {
    return AppendToFile(appLog, AppLogSwitchOnLines(now));
}

}  // namespace miradel
