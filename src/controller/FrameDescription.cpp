/*
 * Turns a frame into one line of text: an arrow for its direction, then words chosen by the first
 * data byte, read as a command for sent frames and as a message for received ones, with line,
 * digit or state numbers taken from the bytes after it. Description gathers the text and stops
 * adding as soon as a needed byte is missing, so a short frame gives a shortened line instead of
 * reading past its data. Rejected byte runs are written out in hexadecimal instead.
 */
#include "controller/FrameDescription.h"

#include <string_view>
#include <utility>

#include "common/ControllerCodes.h"

namespace miradel {

namespace {

// Used for an empty frame and for any code that no switch case lists.
constexpr std::string_view kUnknown = "неопознанна";

// Builds one description from the frame's data bytes; numbers that are missing from a short
// frame end the text where they would stand.
class Description {
  public:
    explicit Description(std::span<const uint8_t> data) : data_(data) {}

    Description& Text(std::string_view text) {
        // Once cut_ is set, every later Text call is dropped as well, so no words follow a missing
        // number.
        if (!cut_) {
            text_ += text;
        }
        return *this;
    }
    // The data byte at index in decimal.
    Description& Number(std::size_t index) {
        if (index >= data_.size()) {
            cut_ = true;
        }
        if (!cut_) {
            text_ += std::to_string(data_[index]);
        }
        return *this;
    }
    // One of the listed words for the data byte at index, or otherText and the number.
    Description& Choice(std::size_t index, std::span<const std::string_view> words,
                        std::string_view otherText) {
        if (index >= data_.size()) {
            cut_ = true;
        }
        if (cut_) {
            return *this;
        }
        // The byte is used directly as an index into words: with the four command line states,
        // byte 1 picks the second word, while byte 7 gives otherText followed by "7".
        if (data_[index] < words.size()) {
            return Text(words[data_[index]]);
        }
        return Text(otherText).Number(index);
    }

    // Moves the text out, so it is called once, when the description is finished.
    std::string Take() { return std::move(text_); }

  private:
    std::span<const uint8_t> data_;
    std::string text_;
    bool cut_ = false;
};

// data must hold at least one byte; DescribeFrame checks that before calling. Codes that are not
// listed fall to default.
void DescribeCommand(std::span<const uint8_t> data, Description& text) {
    static constexpr std::string_view kLineStates[] = {" выключить", " проключить",
                                                       " вкл. микрофон", " дать свисток"};
    switch (static_cast<CommandCode>(data[0])) {
        case CommandCode::kKeepAlive:
            text.Text(" пусто");
            break;
        case CommandCode::kStart:
            text.Text("старт");
            break;
        case CommandCode::kCheckState:
            text.Text("проверить состояние");
            break;
        case CommandCode::kSetLineState:
            text.Text(" линия - ").Number(1).Choice(2, kLineStates, " сост. - ");
            break;
        case CommandCode::kAskLineState:
            text.Text("какое сост. на линии - ").Number(1).Text(" ?");
            break;
        case CommandCode::kStopReset:
            text.Text("стоп-сброс");
            break;
        case CommandCode::kDialDigit:
            text.Text("выдать на лин. - ").Number(1).Text(" цифру - ").Number(2);
            break;
        case CommandCode::kShortWhistle:
            text.Text("свисток на лин. - ").Number(1);
            break;
        case CommandCode::kCallSignal:
            text.Text("вызов оператору");
            break;
        case CommandCode::kCancelCallSignal:
            text.Text("снять вызов");
            break;
        case CommandCode::kConfirmation:
            text.Text("подтверждение");
            break;
        default:
            text.Text(kUnknown);
            break;
    }
}

// Same scheme as DescribeCommand, for the message codes the controller sends, including its
// acknowledgement.
void DescribeMessage(std::span<const uint8_t> data, Description& text) {
    static constexpr std::string_view kLineStates[] = {" положена трубка", " поднята трубка",
                                                       " переполюсовка"};
    switch (static_cast<MessageCode>(data[0])) {
        case MessageCode::kAcknowledgement:
            text.Text("подтв. сканнер");
            break;
        case MessageCode::kHandsetUp:
            text.Text("поднята трубка - ").Number(1);
            break;
        case MessageCode::kHandsetDown:
            text.Text("опущена трубка - ").Number(1);
            break;
        case MessageCode::kDigit:
            text.Text("лин.-  ").Number(1).Text(" набр. цифра - ").Number(2);
            break;
        case MessageCode::kPolarityReversal:
            text.Text("переполюсовка -  ").Number(1);
            break;
        case MessageCode::kLineState:
            text.Text("на лин. - ").Number(1).Choice(2, kLineStates, " сост. - ");
            break;
        case MessageCode::kInductor:
            text.Text("индуктор -  ").Number(1);
            break;
        default:
            text.Text(kUnknown);
            break;
    }
}

}  // namespace

// A sent frame gets "<- " and the command words, a received one gets "-> " and the message words.
std::string DescribeFrame(const Frame& frame, FrameDirection direction) {
    const std::span<const uint8_t> data = FrameData(frame);
    Description text(data);
    text.Text(direction == FrameDirection::kSent ? "<- " : "-> ");
    if (data.empty()) {
        text.Text(kUnknown);
    } else if (direction == FrameDirection::kSent) {
        DescribeCommand(data, text);
    } else {
        DescribeMessage(data, text);
    }
    return text.Take();
}

// Each byte becomes two uppercase hex digits and a space, e.g. bytes 0x7E 0x05 give "ERR -> 7E 05
// " with the trailing space kept; an empty span gives only the prefix.
std::string DescribeRejected(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = "ERR -> ";
    for (uint8_t byte : bytes) {
        // High nibble first, then low nibble.
        line += kHex[byte >> 4];
        line += kHex[byte & 0x0F];
        line += ' ';
    }
    return line;
}

}  // namespace miradel
