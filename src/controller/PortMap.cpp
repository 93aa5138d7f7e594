/*
 * Keeps an optional device override for each of the kComPortCount ports and works out each port's
 * device from it. An override wins; otherwise COMn falls back to /dev/ttyS(n-1). ParsePortMap
 * turns ports.cfg text into a map plus a list of issues. It validates each entry through
 * SetDevicePath, so parsed and programmatic overrides obey the same rule. LoadPortMap adds a
 * size-bounded read of the file. FormatPortMap writes only the overridden ports, so reading the
 * saved file back gives the same overrides. SavePortMap replaces the file in one step.
 */
#include "controller/PortMap.h"

#include "common/AtomicFile.h"
#include "common/RegularFile.h"

namespace miradel {

namespace {

// Every public entry point checks the index here first, so an index outside 0..7 never reaches
// overrides_.
bool ValidIndex(int index) {
    return index >= 0 && index < kComPortCount;
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The length runs from the first to the last non-blank character inclusive: "  COM1 " gives
    // first 2, last 5, length 4. Trailing '\r' is a blank, so CRLF files parse.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The index for "COM1".."COM8" in any case, or -1.
int IndexForName(std::string_view name) {
    // Only single-digit names fit, so "COM10" or "COM" is rejected here.
    if (name.size() != 4) {
        return -1;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // OR-ing 0x20 lowercases ASCII letters, so "Com", "COM" and "com" all match.
        if ((name[i] | 0x20) != "com"[i]) {
            return -1;
        }
    }
    // "com3" gives number 3 and index 2. A non-digit gives a number outside 1..8 and so -1.
    const int number = name[3] - '0';
    return number >= 1 && number <= kComPortCount ? number - 1 : -1;
}

// Shows a piece of a bad line in an issue, kept short and printable.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kMaxShown = 40;
    std::string shown;
    for (char c : text.substr(0, kMaxShown)) {
        // Control bytes and DEL become '?' so the issue stays one printable line. Bytes 0x80 and
        // up are kept.
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    if (text.size() > kMaxShown) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

}  // namespace

std::string ComPortName(int index) {
    // Names are 1-based: index 0 is "COM1".
    return ValidIndex(index) ? "COM" + std::to_string(index + 1) : std::string();
}

std::string DefaultDevicePath(int index) {
    // Device numbers are 0-based: index 0 is /dev/ttyS0.
    return ValidIndex(index) ? "/dev/ttyS" + std::to_string(index) : std::string();
}

std::optional<std::string> PortMap::DevicePath(int index) const {
    if (!ValidIndex(index)) {
        return std::nullopt;
    }
    return overrides_[index] ? *overrides_[index] : DefaultDevicePath(index);
}

bool PortMap::IsOverridden(int index) const {
    return ValidIndex(index) && overrides_[index].has_value();
}

bool PortMap::SetDevicePath(int index, std::string path) {
    // A newline is refused because FormatPortMap writes one port per line; an embedded newline
    // would split the entry when the file is read back.
    if (!ValidIndex(index) || !path.starts_with('/') || path.find('\n') != std::string::npos) {
        return false;
    }
    overrides_[index] = std::move(path);
    return true;
}

void PortMap::ResetToDefault(int index) {
    if (ValidIndex(index)) {
        overrides_[index].reset();
    }
}

std::string PortMapIssue::Text() const {
    std::string text = file.string();
    if (line > 0) {
        text += ":" + std::to_string(line);
    }
    return text + ": " + reason;
}

PortMapLoad ParsePortMap(std::string_view text, const std::filesystem::path& file) {
    PortMapLoad load;
    // Set even for empty text. Only LoadPortMap's missing-file path returns fileFound false.
    load.fileFound = true;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view rawLine = text.substr(0, end);
        // The last line is processed even without a trailing '\n'. A trailing '\n' leaves text
        // empty, so no extra blank line is counted.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;

        const std::string_view line = Trim(rawLine);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto report = [&](std::string reason) {
            load.issues.push_back({file, lineNumber, std::move(reason)});
        };
        // The split is at the first '='; any later '=' stays in the path.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            report("ожидается строка вида COMn=/dev/..., а не " + Quoted(line));
            continue;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        const std::string_view path = Trim(line.substr(equals + 1));
        const int index = IndexForName(name);
        if (index < 0) {
            report("неизвестный порт " + Quoted(name) + ", допустимы COM1..COM" +
                   std::to_string(kComPortCount));
            continue;
        }
        if (path.empty()) {
            report("не указано устройство для " + ComPortName(index));
            continue;
        }
        // A later line for the same port overwrites the earlier one. The index is already valid
        // and a line cannot hold '\n', so failure here means the path is not absolute.
        if (!load.map.SetDevicePath(index, std::string(path))) {
            report("устройство " + Quoted(path) + " для " + ComPortName(index) +
                   " указано не полным путем");
        }
    }
    return load;
}

PortMapLoad LoadPortMap(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kPortMapFileName;
    const FileRead read = ReadRegularFile(file, kPortMapFileBound);
    // A missing file gives a default-constructed load: no overrides, no issues, fileFound false.
    if (read.Missing()) {
        return {};
    }
    if (!read.Ok()) {
        PortMapLoad load;
        load.issues.push_back({file, 0, read.message + "; используются устройства по умолчанию"});
        return load;
    }
    return ParsePortMap(read.Text(), file);
}

std::string FormatPortMap(const PortMap& map) {
    std::string text =
        "# Устройства COM-портов; порт, которого здесь нет, работает через /dev/ttyS<n-1>.\n";
    // Overridden ports are written in index order; ports on their default device are left out.
    for (int index = 0; index < kComPortCount; ++index) {
        if (map.IsOverridden(index)) {
            text += ComPortName(index) + "=" + *map.DevicePath(index) + "\n";
        }
    }
    return text;
}

std::string SavePortMap(const PortMap& map, const std::filesystem::path& folder) {
    const std::string text = FormatPortMap(map);
    // Passes on WriteFileAtomically's string: empty on success, otherwise what failed.
    return WriteFileAtomically(folder / kPortMapFileName,
                               reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace miradel
