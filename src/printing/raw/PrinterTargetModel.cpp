/*
 * Builds the printer choice list from the saved settings and the CUPS queues on offer, tracks
 * which entry is chosen and the two typed paths, and turns the choice back into settings. The
 * constructor fills the entries in a fixed order: the CUPS default, the named queues sorted, then
 * the device file and the spool folder. It preselects the entry that matches the current settings
 * and seeds the matching path field. Choose and the path setters then change that state, and
 * Result reads it, checking the device path or spool folder only when that kind is chosen.
 */
#include "printing/raw/PrinterTargetModel.h"
#include "common/TextTrim.h"

#include <algorithm>

namespace miradel {

namespace {

std::string Trimmed(const std::string& text) {
    return std::string(TrimBlanks(text));
}

// True when no character is below space, so a tab, a line end or a NUL makes the text fail; DEL
// and UTF-8 bytes above it pass.
bool OneLine(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string DescribePrinterTarget(const PrinterConfig& config) {
    switch (config.kind) {
        case PrinterKind::kDevice:
            return std::string(kDeviceFileEntry) + ": " + config.target;
        case PrinterKind::kSpool:
            return std::string(kSpoolFolderEntry) + ": " + config.target;
        case PrinterKind::kCups:
            break;
    }
    // A CUPS setting with an empty target means the server's default printer; a queue "Receipts"
    // is shown as the prefix followed by "Receipts".
    return config.target.empty() ? kCupsDefaultEntry : kCupsEntryPrefix + config.target;
}

PrinterTargetModel::PrinterTargetModel(PrinterConfig current,
                                       const std::vector<std::string>& queues)
    : current_(std::move(current)) {
    entries_.push_back({kCupsDefaultEntry, PrinterKind::kCups, ""});
    // The current queue is added before sorting and deduplicating, so it appears once when CUPS
    // also lists it and still appears when CUPS no longer offers it.
    std::vector<std::string> names = queues;
    if (current_.kind == PrinterKind::kCups && !current_.target.empty()) {
        names.push_back(current_.target);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        // Empty names are skipped because an empty queue is what marks the default entry.
        if (!name.empty()) {
            entries_.push_back({kCupsEntryPrefix + name, PrinterKind::kCups, name});
        }
    }
    entries_.push_back({kDeviceFileEntry, PrinterKind::kDevice, ""});
    entries_.push_back({kSpoolFolderEntry, PrinterKind::kSpool, ""});

    // Each current setting matches exactly one entry: a named queue was added above, an empty CUPS
    // target matches the default entry, and the device and spool entries match by kind alone.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PrinterTargetEntry& e = entries_[i];
        if (e.kind == current_.kind &&
            (e.kind != PrinterKind::kCups || e.queue == current_.target)) {
            chosen_ = static_cast<int>(i);
        }
    }
    // Only the path of the current kind is seeded; both fields survive Choose, so switching kinds
    // back and forth keeps what was typed.
    if (current_.kind == PrinterKind::kDevice) {
        devicePath_ = current_.target;
    } else if (current_.kind == PrinterKind::kSpool) {
        spoolFolder_ = current_.target;
    }
}

void PrinterTargetModel::Choose(int entry) {
    // Negative or too large values leave the choice as it was, which keeps chosen_ a valid index
    // into entries_, a list that always holds at least three entries.
    if (entry >= 0 && entry < static_cast<int>(entries_.size())) {
        chosen_ = entry;
    }
}

bool PrinterTargetModel::DevicePathEnabled() const {
    return entries_[chosen_].kind == PrinterKind::kDevice;
}

bool PrinterTargetModel::SpoolFolderEnabled() const {
    return entries_[chosen_].kind == PrinterKind::kSpool;
}

PrinterTargetResult PrinterTargetModel::Result() const {
    const PrinterTargetEntry& entry = entries_[chosen_];
    // Starting from a copy of the current settings keeps every field that is not set here.
    PrinterConfig config = current_;
    config.kind = entry.kind;
    switch (entry.kind) {
        case PrinterKind::kCups:
            config.target = entry.queue;
            break;
        case PrinterKind::kDevice:
            // The path is trimmed before the check, so "  /dev/lp0 " is returned as "/dev/lp0" and
            // a path of blanks alone gets the error; the stored field itself stays untrimmed.
            config.target = Trimmed(devicePath_);
            if (config.target.empty() || !OneLine(config.target)) {
                return {std::nullopt, "Укажите файл устройства принтера, например /dev/usb/lp0"};
            }
            break;
        case PrinterKind::kSpool:
            config.target = Trimmed(spoolFolder_);
            if (config.target.empty() || !OneLine(config.target)) {
                return {std::nullopt, "Укажите папку очереди, например receipts"};
            }
            break;
    }
    return {config, ""};
}

}  // namespace miradel
