/*
 * Listens on a serial port for frames sent to LCD terminals and splits the byte stream into frames
 * by silence. It decodes each frame into per-terminal screens, lamp states and counters, and tells
 * the listeners of changes. Arrivals come through the port's receive notifier, or failing that a
 * watch on the readable descriptor, and both lead to ReadAll, which feeds TakeByte with the
 * scheduler's time. TakeByte checks byte and frame gaps and arms a silence task; when that task
 * fires, or Flush is called, EndFrame records the frame and Decode applies it. Stop replaces
 * alive_, so callbacks scheduled earlier do nothing.
 */
#include "LcdSim.h"

#include "common/Cp1251.h"

namespace miradel::lcdsim {

namespace {

constexpr uint8_t kDelimiter = 0x90;
constexpr uint8_t kLineBreak = 0x8A;
constexpr uint8_t kBroadcast = 255;

// Converts bytes [from, to) from CP1251 to UTF-8.
std::string Text(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t to) {
    return Cp1251ToUtf8(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(to)));
}

}  // namespace

LcdSim::LcdSim(Scheduler& scheduler, SerialPort& port, LcdSimOptions options)
    : scheduler_(scheduler), port_(port), options_(options) {}

LcdSim::~LcdSim() {
    Stop();
}

bool LcdSim::Start() {
    // An already open port is used as it is. Otherwise it is opened at 2400 baud, 8N1, and a
    // failed open leaves the simulator not started.
    if (!port_.IsOpen() && !port_.Open(SerialSettings{2400, 8, Parity::None, 1})) {
        return false;
    }
    std::weak_ptr<bool> alive = alive_;
    Scheduler& scheduler = scheduler_;
    // The notifier posts each arrival as a scheduler task at the reported time, so bytes are
    // handled on the scheduler's thread. The weak pointer lets Stop void tasks that are still
    // queued.
    const bool notifies = port_.SetReceiveNotifier([this, &scheduler, alive](int64_t atMs) {
        scheduler.ScheduleAt(atMs, [this, alive] {
            if (!alive.expired()) {
                OnArrival();
            }
        });
    });
    // The readable-descriptor watch is used only when the port cannot notify; with neither,
    // nothing reads the port.
    if (!notifies && port_.ReceiveDescriptor() >= 0) {
        watch_ = scheduler_.WatchReadable(port_.ReceiveDescriptor(), [this, alive] {
            if (!alive.expired()) {
                OnArrival();
            }
        });
    }
    started_ = true;
    return true;
}

void LcdSim::Stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    port_.SetReceiveNotifier(nullptr);
    if (watch_ != 0) {
        scheduler_.Unwatch(watch_);
        watch_ = 0;
    }
    if (silenceTask_ != 0) {
        scheduler_.Cancel(silenceTask_);
        silenceTask_ = 0;
    }
    // Replacing the flag expires every weak_ptr copied from the old one, so wake-ups and silence
    // tasks already scheduled skip their work, while a later Start copies the new flag.
    alive_ = std::make_shared<bool>(true);  // pending wake-ups of the old run are void
}

void LcdSim::SendDigit(int position, int code, uint8_t b1, uint8_t b2) {
    const auto pos = static_cast<uint8_t>(position);
    const auto digit = static_cast<uint8_t>(code);
    // Each byte is added as a signed value and the sum is cut to one byte. For example 0x01, 0x02,
    // 0x03 and 0xFF give 1 + 2 + 3 - 1 = 5, which is sent as 0x05.
    const int sum = int8_t(b1) + int8_t(b2) + int8_t(pos) + int8_t(digit);
    SendBytes({0x7E, b1, b2, pos, digit, static_cast<uint8_t>(static_cast<int8_t>(sum))});
    ++counters_.packetsSent;
}

void LcdSim::SendBytes(const std::vector<uint8_t>& bytes) {
    port_.Write(bytes);
}

std::optional<bool> LcdSim::Lamp(int cell) const {
    const auto it = lamps_.find(cell);
    if (it == lamps_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void LcdSim::OnArrival() {
    if (started_) {
        ReadAll();
    }
}

void LcdSim::ReadAll() {
    uint8_t buffer[256];
    for (;;) {
        // Reads in 256-byte chunks until a read returns nothing, and stamps each byte with the
        // scheduler's time at the moment it is taken.
        const std::size_t n = port_.Read(buffer);
        if (n == 0) {
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            TakeByte(buffer[i], scheduler_.NowMs());
        }
    }
}

void LcdSim::TakeByte(uint8_t byte, int64_t atMs) {
    // A byte that comes after a long enough pause first closes the open frame, even if the silence
    // task has not run yet. With silenceOnlyAfterDelimiter set, the pause counts only once the
    // frame ends in a delimiter.
    if (inFrame_ && atMs - lastByteMs_ >= options_.frameSilenceMs && SilenceEndsFrame()) {
        EndFrame();
    }
    if (!inFrame_) {
        // Gaps between frames are checked only after some frame has ended. For example, with a
        // frame ending at 100 ms, a next byte at 130 ms and minFrameGapMs 50, the 30 ms gap is
        // reported.
        if (lastFrameEndMs_ >= 0 && atMs - lastFrameEndMs_ < options_.minFrameGapMs) {
            Violation("frame at " + std::to_string(atMs) + " ms came " +
                      std::to_string(atMs - lastFrameEndMs_) +
                      " ms after the previous one (too soon)");
        }
        inFrame_ = true;
        current_ = {};
        current_.startMs = atMs;
    } else if (atMs - lastByteMs_ < options_.minByteGapMs) {
        Violation("byte " + std::to_string(current_.bytes.size()) + " of the frame at " +
                  std::to_string(current_.startMs) + " ms came " +
                  std::to_string(atMs - lastByteMs_) +
                  " ms after the previous one: written while that was in the line");
    }
    current_.bytes.push_back(byte);
    current_.endMs = atMs;
    lastByteMs_ = atMs;
    // Each byte moves the silence deadline to frameSilenceMs after itself. When silence cannot end
    // the frame yet, the pending task is cancelled so that it cannot close the frame early.
    if (SilenceEndsFrame()) {
        ArmSilence(atMs + options_.frameSilenceMs);
    } else if (silenceTask_ != 0) {
        scheduler_.Cancel(silenceTask_);
        silenceTask_ = 0;
    }
}

bool LcdSim::SilenceEndsFrame() const {
    // With the option set, a frame holding only its opening 0x90 cannot be closed yet; it needs at
    // least two bytes, the last of them 0x90.
    return !options_.silenceOnlyAfterDelimiter ||
           (current_.bytes.size() >= 2 && current_.bytes.back() == kDelimiter);
}

void LcdSim::ArmSilence(int64_t dueMs) {
    if (silenceTask_ != 0) {
        // Only one silence task is ever pending.
        scheduler_.Cancel(silenceTask_);
    }
    std::weak_ptr<bool> alive = alive_;
    silenceTask_ = scheduler_.ScheduleAt(dueMs, [this, alive] {
        if (!alive.expired()) {
            // The id is cleared before EndFrame, so no later Cancel is aimed at a task that has
            // already run.
            silenceTask_ = 0;
            EndFrame();
        }
    });
}

// Closes a partly received frame at once, without waiting for the silence.
void LcdSim::Flush() {
    if (silenceTask_ != 0) {
        scheduler_.Cancel(silenceTask_);
        silenceTask_ = 0;
    }
    EndFrame();
}

void LcdSim::EndFrame() {
    // The silence task and Flush can both get here; whichever comes second finds no open frame and
    // returns.
    if (!inFrame_) {
        return;
    }
    inFrame_ = false;
    // The gap to the next frame is measured from this frame's last byte, not from when the silence
    // was noticed.
    lastFrameEndMs_ = current_.endMs;
    if (options_.keepRecords) {
        frames_.push_back(current_);
    }
    ++counters_.frames;
    Decode(current_);
}

void LcdSim::Decode(const ReceivedFrame& frame) {
    const std::vector<uint8_t>& b = frame.bytes;
    // The layout is delimiter, address, group, command, payload, delimiter, so the shortest valid
    // frame is 5 bytes with an empty payload.
    if (b.size() < 5 || b.front() != kDelimiter || b.back() != kDelimiter) {
        ++counters_.malformed;
        return;
    }
    const int address = b[1];
    const int group = b[2];
    const int command = b[3];
    const std::size_t payload = 4;
    const std::size_t end = b.size() - 1;
    if (group == 1 && command == 0) {
        std::size_t split = payload;
        while (split < end && b[split] != kLineBreak) {
            ++split;
        }
        Screen screen;
        screen.line1 = Text(b, payload, split);
        screen.line2 = split < end ? Text(b, split + 1, end) : std::string();
        ShowAll(screen, address);
    } else if (group == 1 && command == 5) {
        if (end - payload < 2) {
            ++counters_.malformed;
            return;
        }
        Screen screen;
        screen.talkSeconds = b[payload] * 256 + b[payload + 1];
        screen.line1 = Text(b, payload + 2, end);
        ShowAll(screen, address);
    } else if (group == 2 && command == 2) {
        if (end - payload != 1) {
            ++counters_.malformed;
            return;
        }
        const std::string digit = Text(b, payload, end);
        auto append = [&](int position) {
            Screen screen = terminals_[position].screen;
            screen.line2 += digit;
            Show(position, screen);
        };
        if (address == kBroadcast) {
            for (int p = 0; p < kTerminals; ++p) {
                append(p);
            }
        } else if (address < kTerminals) {
            append(address);
        } else {
            ++counters_.unaddressed;
        }
    } else if (group == 1 && (command == 6 || command == 7)) {
        const bool on = command == 6;
        // Commands 6 and 7 switch the lamp of cell `address` on and off. The listener hears only
        // the first report for a cell and real changes, never repeats of the same state.
        const auto [at, added] = lamps_.try_emplace(address, on);
        const bool changed = added || at->second != on;
        at->second = on;
        if (changed && listener_.lamp) {
            listener_.lamp(address, on);
        }
    } else if (group == 1 && command == 255) {
        ++counters_.serviceFrames;
    } else {
        ++counters_.unknown;
    }
}

void LcdSim::ShowAll(const Screen& screen, int address) {
    if (address == kBroadcast) {
        for (int p = 0; p < kTerminals; ++p) {
            Show(p, screen);
        }
    } else if (address < kTerminals) {
        Show(address, screen);
    } else {
        ++counters_.unaddressed;
    }
}

void LcdSim::Show(int position, const Screen& screen) {
    Terminal& t = terminals_[position];
    // The first frame to a terminal always counts as a change, so the listener sees the first
    // screen even when it matches the default.
    const bool changed = t.frames == 0 || !(t.screen == screen);
    t.screen = screen;
    if (options_.keepRecords) {
        t.history.push_back(screen);
    }
    ++t.frames;
    if (changed && listener_.screen) {
        listener_.screen(position, screen);
    }
}

std::string DescribeScreen(int position, const Screen& screen) {
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    };
    // The position is printed counting from 1, and quotes and backslashes in the text are escaped
    // with a backslash.
    std::string line = "terminal " + std::to_string(position + 1) + ": " + quoted(screen.line1) +
                       " / " + quoted(screen.line2);
    // The talk time is added only when the frame carried one, which only command 5 does.
    if (screen.talkSeconds) {
        line += " talk " + std::to_string(*screen.talkSeconds);
    }
    return line;
}

void LcdSim::Violation(std::string text) {
    // The listener hears every violation, whether or not records are kept.
    if (listener_.violation) {
        listener_.violation(text);
    }
    if (options_.keepRecords) {
        violations_.push_back(std::move(text));
    }
}

}  // namespace miradel::lcdsim
