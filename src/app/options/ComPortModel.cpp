/*
 * Keeps the window's edits apart from what is stored. The constructor reads the three port numbers
 * from the app.cfg image and the device paths from ports.cfg, and the setters change only the
 * in-memory arrays. Apply checks every path first, writes ports.cfg only when a trimmed path
 * differs from what was loaded, and then writes the ports into the image. Paths are indexed by
 * port, not by choice, so two choices on one port share one path.
 */
#include "app/options/ComPortModel.h"
#include "common/TextTrim.h"

#include <algorithm>

namespace miradel {

namespace {

struct ChoiceField {
    std::string_view caption;
    appcfg::I32 field;
};

// The order matches the choice index 0..2 that Caption, Port and the image fields use.
constexpr std::array<ChoiceField, ComPortModel::kChoiceCount> kChoices = {{
    {"COM - АПП", appcfg::kComPortApp},
    {"COM - ККМ", appcfg::kComPortFiscal},
    {"COM - ЖКИ+DTMF", appcfg::kComPortLcd},
}};

bool ValidChoice(int choice) {
    return choice >= 0 && choice < ComPortModel::kChoiceCount;
}

bool ValidPort(int port) {
    return port >= 0 && port < kComPortCount;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

// A path ports.cfg can hold and the serial port can open: absolute, on one line.
bool UsablePath(const std::string& path) {
    // Any control character (below 0x20, or DEL) refuses the path, so an entry can never split
    // over lines of ports.cfg.
    return path.starts_with('/') && std::none_of(path.begin(), path.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

}  // namespace

ComPortModel::ComPortModel(AppConfig& config, std::filesystem::path folder)
    : config_(config), folder_(std::move(folder)) {
    const AppConfigData image = config_.Copy();
    for (int c = 0; c < kChoiceCount; ++c) {
        const int32_t stored = image.Get(kChoices[c].field);
        // A stored number outside 0..7 becomes -1, and Apply then leaves that field of the image
        // as it was unless the operator picks a port.
        ports_[c] = ValidPort(stored) ? stored : -1;
    }
    const PortMapLoad load = LoadPortMap(folder_);
    for (int p = 0; p < kComPortCount; ++p) {
        if (load.map.IsOverridden(p)) {
            // Only overridden ports get a path; the others stay empty, which means the default
            // device.
            loaded_[p] = *load.map.DevicePath(p);
        }
    }
    // paths_ starts equal to loaded_, so Apply sees no change until the operator edits a path.
    paths_ = loaded_;
    for (const PortMapIssue& issue : load.issues) {
        problems_.push_back(issue.Text());
    }
}

std::string_view ComPortModel::Caption(int choice) {
    return ValidChoice(choice) ? kChoices[choice].caption : std::string_view();
}

const std::vector<std::string>& ComPortModel::PortNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int p = 0; p < kComPortCount; ++p) {
            all.push_back(ComPortName(p));
        }
        return all;
    }();
    return names;
}

int ComPortModel::Port(int choice) const {
    return ValidChoice(choice) ? ports_[choice] : -1;
}

std::string ComPortModel::DevicePath(int choice) const {
    const int port = Port(choice);
    return ValidPort(port) ? paths_[port] : std::string();
}

std::string ComPortModel::DefaultDevice(int choice) const {
    return DefaultDevicePath(Port(choice));
}

void ComPortModel::SetPort(int choice, int port) {
    if (ValidChoice(choice) && ValidPort(port)) {
        ports_[choice] = port;
    }
}

void ComPortModel::SetDevicePath(int choice, std::string path) {
    const int port = Port(choice);
    if (ValidPort(port)) {
        paths_[port] = std::move(path);
    }
}

std::string ComPortModel::Apply() {
    // Every path is checked before anything is stored: a refused path leaves the image and
    // ports.cfg as they were.
    PortMap map;
    bool changed = false;
    for (int p = 0; p < kComPortCount; ++p) {
        // Trimmed first, so a path of only blanks counts as unmapped and surrounding spaces never
        // reach the file.
        const std::string path = Trimmed(paths_[p]);
        if (!path.empty() && (!UsablePath(path) || !map.SetDevicePath(p, path))) {
            return "Устройство для " + ComPortName(p) +
                   " нужно указать полным путем, например /dev/ttyUSB0";
        }
        // The comparison is made after trimming: if " /dev/ttyUSB0" was typed over a loaded
        // "/dev/ttyUSB0", nothing counts as changed and the file is not rewritten.
        changed = changed || path != loaded_[p];
    }
    if (changed) {
        const std::string error = SavePortMap(map, folder_);
        if (!error.empty()) {
            return "Не удалось записать " + std::string(kPortMapFileName) + ": " + error;
        }
        for (int p = 0; p < kComPortCount; ++p) {
            // Both arrays take the form the map stored, so the next Apply compares against what
            // the file now holds.
            loaded_[p] = paths_[p] = map.IsOverridden(p) ? *map.DevicePath(p) : std::string();
        }
    }
    config_.Modify([this](AppConfigData& image) {
        for (int c = 0; c < kChoiceCount; ++c) {
            // -1 marks a port that was never validly chosen; skipping it keeps the image's
            // original number.
            if (ports_[c] >= 0) {
                image.Set(kChoices[c].field, ports_[c]);
            }
        }
    });
    return {};
}

}  // namespace miradel
