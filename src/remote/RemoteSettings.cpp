/*
 * Reads remote.cfg into RemoteSettings, starting from the struct's defaults and overwriting one
 * field for each line it accepts. LoadRemoteSettings reads the file from the working folder, keeps
 * at most its first 64 KiB and hands the text to ParseRemoteSettings. Each line that cannot be
 * taken is recorded in `problems` with the file name and its line number, and parsing carries on
 * with the next line.
 */
#include "remote/RemoteSettings.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "common/TextTrim.h"

namespace miradel {

namespace {

template <class Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& out) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

RemoteSettings ParseRemoteSettings(std::string_view text) {
    RemoteSettings settings;
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment-only lines are counted too, so a reported number matches the line in
        // the file.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no '\n' empties the text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A '#' anywhere ends the line, even inside a value.
        line = line.substr(0, line.find('#'));
        line = TrimBlanks(line);
        if (line.empty()) {
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view name =
            TrimBlanks(equals == std::string_view::npos ? line : line.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos
                                           ? std::string_view()
                                           : TrimBlanks(line.substr(equals + 1));
        bool good = false;
        // A line with no '=' is reported as a problem, not skipped.
        if (equals == std::string_view::npos) {
            // not a setting
        } else if (name == "enabled") {
            good = value == "0" || value == "1";
            // A bad value such as "yes" keeps the earlier setting: a default, or a good value from
            // an earlier line.
            settings.enabled = good ? value == "1" : settings.enabled;
        } else if (name == "bind_address") {
            good = !value.empty() && value.size() <= 64;
            if (good) {
                settings.bindAddress = std::string(value);
            }
        } else if (name == "command_port") {
            // A port of 0 is allowed, so the system picks a free one.
            good = ParseNumber<uint16_t>(value, 0, 65535, settings.commandPort);
        } else if (name == "stream_port") {
            good = ParseNumber<uint16_t>(value, 0, 65535, settings.streamPort);
        } else if (name == "upload_limit") {
            good =
                ParseNumber<std::size_t>(value, 1, std::size_t{1} << 30, settings.uploadLimitBytes);
        } else if (name == "upload_idle_ms") {
            good = ParseNumber<int64_t>(value, 1, 3'600'000, settings.uploadIdleMs);
        } else if (name == "send_queue_limit") {
            good = ParseNumber<std::size_t>(value, 256, std::size_t{1} << 24,
                                            settings.sendQueueLimitBytes);
        } else {
            good = false;
        }
        if (!good) {
            settings.problems.push_back(std::string(kRemoteSettingsFile) + ", line " +
                                        std::to_string(lineNumber) + ": " + std::string(line));
        }
    }
    return settings;
}

RemoteSettings LoadRemoteSettings(const std::filesystem::path& workDir) {
    std::ifstream in(workDir / kRemoteSettingsFile, std::ios::binary);
    if (!in) {
        // A missing or unreadable file gives the defaults, with nothing in `problems`.
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Text past 64 KiB is ignored, so a line that crosses the cut is parsed only in part.
    return ParseRemoteSettings(text.str().substr(0, 64 * 1024));
}

}  // namespace miradel
