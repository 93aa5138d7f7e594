/*
 * Builds and adjusts the demo office's working folder. PrepareDemoFolder copies any missing
 * example files, converted from UTF-8 to Windows-1251, and creates an empty till and a default
 * app.cfg. Each of the other functions changes one file for a particular caller: the LCD line, the
 * booth kinds, the remote ports, or a COM port's device. PrepareDemoFolder and PlaceEveryBoothKind
 * keep files that already exist, so a repeated run keeps earlier state. SwitchLcdLineOn,
 * ListenOnFreeRemotePorts and PointPortAt rewrite their file. Every function returns an empty
 * string on success and an error text otherwise.
 */
#include "simulators/demo/DemoFolder.h"

#include <algorithm>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/BoothCodes.h"
#include "common/Cp1251.h"
#include "common/WorkingFolder.h"
#include "controller/PortMap.h"
#include "state/AppConfig.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "state/StateFiles.h"

namespace miradel::office {

namespace {

// Each name is read from the examples folder and written under the same name, but only when the
// demo folder lacks it.
constexpr const char* kExampleFiles[] = {
    "ticket.cfg", "avans.cfg",   "incass.cfg", "prefix.dat", "kz_1.dat",   "zt_1.dat",
    "year.dat",   "printer.cfg", "lcd.cfg",    "fiscal.cfg", "rkabin.cfg", "report.cfg",
    "repstr.cfg", "entfax.cfg",  "repfax.cfg", "remote.cfg", "hround.cfg"};

// Writes the string's bytes unchanged, so the text must already be in the office's encoding.
std::string WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    return WriteFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

std::filesystem::path DefaultDemoFolder() {
    return UserDataFolder() / "demo";
}

std::string PrepareDemoFolder(const std::filesystem::path& folder,
                              const std::filesystem::path& examples) {
    std::error_code ec;
    // create_directories does not fail on a folder that already exists, so only a real failure
    // reaches the error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return "cannot create " + folder.string() + ": " + ec.message();
    }
    for (const char* name : kExampleFiles) {
        if (std::filesystem::exists(folder / name)) {
            continue;
        }
        // A missing example stops the preparation; files copied earlier in the loop stay.
        const auto text = ReadWholeFile(examples / name);
        if (!text) {
            return "cannot read the example file " + (examples / name).string();
        }
        std::string utf8(text->begin(), text->end());
        // printer.cfg keeps the example's line endings. Every other file has each LF turned into
        // CRLF, so "a\nb" becomes "a\r\nb".
        if (name != std::string("printer.cfg")) {
            // The office's text files end their lines the Windows way.
            std::string crlf;
            for (char c : utf8) {
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            }
            utf8 = std::move(crlf);
        }
        // The conversion is applied after the line endings change, to the whole CRLF text.
        if (auto error = WriteBytes(folder / name, Utf8ToCp1251(utf8)); !error.empty()) {
            return error;
        }
    }
    // A missing till starts as 32 zero bytes; an existing till is kept, so takings carry over
    // between runs.
    if (!std::filesystem::exists(folder / kKassaDatName)) {
        if (auto error = WriteBytes(folder / kKassaDatName, std::string(32, '\0'));
            !error.empty()) {
            return error;
        }
    }
    if (!std::filesystem::exists(folder / kAppCfgName)) {
        // Only a new app.cfg gets these demo settings; an existing one, with any changes the user
        // made, is kept as it is.
        AppConfigData d = AppConfigData::Defaults();
        d.Set(appcfg::kAutoTariffStart, 1);  // metering starts when the called party answers
        d.Set(appcfg::kPrintAdvance, true);
        d.Set(appcfg::kPrintSettlement, true);
        d.Set(appcfg::kProcessPriority, 0);  // a desktop user may not raise it
        d.Set(appcfg::kNextBoothReceipt, 1);
        const auto& bytes = d.bytes();
        if (auto error = WriteFileAtomically(folder / kAppCfgName,
                                             std::vector<uint8_t>(bytes.begin(), bytes.end()));
            !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string SwitchLcdLineOn(const std::filesystem::path& folder) {
    // app.cfg must be exactly AppConfigData::kSize bytes; a missing or differently sized file is
    // an error, and nothing is written.
    const auto bytes = ReadWholeFile(folder / kAppCfgName);
    if (!bytes || bytes->size() != AppConfigData::kSize) {
        return "cannot read " + (folder / kAppCfgName).string();
    }
    AppConfigData::Bytes image{};
    std::copy(bytes->begin(), bytes->end(), image.begin());
    AppConfigData d = AppConfigData::FromBytes(image);
    // When both fields name the same port, the LCD line is moved off it below.
    const bool sharesPort = d.Get(appcfg::kComPortLcd) == d.Get(appcfg::kComPortApp);
    // Returns without writing when all three options are on and the ports differ, so a second call
    // leaves the file untouched.
    if (d.Get(appcfg::kLcdTerminals) && d.Get(appcfg::kDtmf) && d.Get(appcfg::kLightingControl) &&
        !sharesPort) {
        return {};
    }
    if (sharesPort) {
        // The LCD goes to kDemoLcdCom, or to index 0 when the controller is itself on kDemoLcdCom:
        // with the controller on 1 the LCD gets 0, with it on 3 the LCD gets 1.
        d.Set(appcfg::kComPortLcd, d.Get(appcfg::kComPortApp) == kDemoLcdCom ? 0 : kDemoLcdCom);
    }
    d.Set(appcfg::kLcdTerminals, true);
    d.Set(appcfg::kDtmf, true);
    d.Set(appcfg::kLightingControl, true);
    const auto& out = d.bytes();
    return WriteFileAtomically(folder / kAppCfgName, std::vector<uint8_t>(out.begin(), out.end()));
}

std::string PlaceEveryBoothKind(const std::filesystem::path& folder, int lastPanel) {
    // An existing kabin.cfg is left alone, so booths from an earlier run or from the user stay.
    if (std::filesystem::exists(folder / kKabinCfgName)) {
        return {};
    }
    KabinData kabin;
    for (int panel = 0; panel < kBoothCount; ++panel) {
        BoothKind kind = BoothKind::kAvtomat;
        // With lastPanel 15, panels 13, 14 and 15 become the remote-line, universal and fax
        // booths. A lastPanel below 2 makes some of these indices negative, and a larger one puts
        // some past the loop, so fewer than three are placed.
        if (panel == lastPanel - 2) {
            kind = BoothKind::kVinos;
        } else if (panel == lastPanel - 1) {
            kind = BoothKind::kUniver;
        } else if (panel == lastPanel) {
            kind = BoothKind::kFax;
        }
        // Every booth starts switched off, numbered panel + 1.
        kabin.Record(panel) = {StateCode(BoothState::kSwitchedOff), static_cast<int16_t>(panel + 1),
                               KindCode(kind), 0};
    }
    const auto bytes = kabin.ToBytes();
    return WriteFileAtomically(folder / kKabinCfgName,
                               std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string ListenOnFreeRemotePorts(const std::filesystem::path& folder) {
    return WriteBytes(folder / "remote.cfg",
                      "bind_address = 127.0.0.1\ncommand_port = 0\nstream_port = 0\n");
}

std::string PointPortAt(const std::filesystem::path& folder, int comIndex,
                        const std::string& device) {
    // Only load.map is used: one device path is changed, and the whole map is saved back, keeping
    // the other ports' entries.
    PortMapLoad load = LoadPortMap(folder);
    // When SetDevicePath rejects the index or the path, ports.cfg is not written.
    if (!load.map.SetDevicePath(comIndex, device)) {
        return "cannot point " + ComPortName(comIndex) + " at " + device;
    }
    return SavePortMap(load.map, folder);
}

}  // namespace miradel::office
