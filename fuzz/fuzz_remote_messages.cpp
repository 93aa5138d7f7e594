// The remote station's messages as the office takes them: the input is a run of reads from the
// registered client (each a length byte and its bytes), and what is left is an upload. The
// station must answer only with its own notices, hand the dial-around only sound names inside
// the working folder, and save an upload exactly as it came.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "remote/RemoteMessages.h"
#include "remote/RemoteStation.h"

namespace {

using namespace miradel;

class Sent final : public RemoteLink {
  public:
    void SendToFirst(std::string message) override {
        if (message != "H:" && message != "I:" && message != "B:" && message != "C:" &&
            message != kStatistics) {
            std::abort();
        }
    }
    static constexpr std::string_view kStatistics = "A:1:1:0:0:14.12.2026:";
};

class Control final : public DialAroundRemoteControl {
  public:
    bool StartOrStopRun() override { return going = !going; }
    bool LoadMessageSound(const std::string& name) override {
        if (!FileInsideFolder(fuzz::Folder(), name) || name.size() > kLoadSoundMessageMax - 2) {
            std::abort();
        }
        return name.size() % 2 == 0;
    }
    bool RebuildListFrom(const std::string&) override { return !going; }
    std::string StatisticsMessage() const override { return std::string(Sent::kStatistics); }
    bool RunGoing() const override { return going; }
    bool RemoteModeOn() const override { return true; }
    bool going = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Sent sent;
    Control control;
    ServiceShelf shelf;
    shelf.Offer<DialAroundRemoteControl>(control);
    AppConfig config;
    RemoteLabelModel label;
    ScriptedPrompt prompt;
    RecordingOperatorLog log;
    RemoteStation station(
        RemoteStationParts{fuzz::Folder(), sent, shelf, config, label, prompt, log});
    station.Connected(1);
    std::size_t at = 0;
    while (at < size && data[at] != 0) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::string_view read(reinterpret_cast<const char*>(data) + at + 1, length);
        const ClientCommand command = ParseClientCommand(read);
        if (command.kind == ClientCommandKind::kLoadSound &&
            (read.size() > kLoadSoundMessageMax || command.fileName != read.substr(2))) {
            std::abort();
        }
        station.Received(1, read);
        // Outside a run only the fixed notices and the statistics may pass.
        if (SendRuleLets(read, false, true) && read != "F:" && read != "B:" && read != "C:" &&
            read != "Q:" && read.find('A') == std::string_view::npos) {
            std::abort();
        }
        at += 1 + length;
    }
    const std::vector<uint8_t> upload(data + std::min(at + 1, size), data + size);
    station.Uploaded(upload);
    std::ifstream saved(fuzz::Folder() / kUploadFile, std::ios::binary);
    const std::vector<uint8_t> back((std::istreambuf_iterator<char>(saved)),
                                    std::istreambuf_iterator<char>());
    if (back != upload) {
        std::abort();
    }
    return 0;
}
