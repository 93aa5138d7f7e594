/*
 * Carries out the remote station's reactions on the engine thread. It tracks the registered
 * command connection, which is the first one to connect while none is held, and it gates commands,
 * uploads and notices on remote mode. It drives the dial-around control, looked up on the shelf at
 * each call because it may be absent. Status texts go to the label, and answers and notices leave
 * through the link's SendToFirst.
 */
#include "remote/RemoteStation.h"

#include "common/AtomicFile.h"
#include "remote/RemoteMessages.h"

namespace miradel {

DialAroundRemoteControl* RemoteStation::Control() const {
    return p_.shelf.Find<DialAroundRemoteControl>();
}

bool RemoteStation::RemoteMode() const {
    if (const DialAroundRemoteControl* control = Control()) {
        return control->RemoteModeOn();
    }
    // Without a dial-around control, remote mode comes from the kRemoteAround option.
    return p_.config.Read([](const AppConfigData& d) { return d.Get(appcfg::kRemoteAround); });
}

bool RemoteStation::RunGoing() const {
    const DialAroundRemoteControl* control = Control();
    return control != nullptr && control->RunGoing();
}

void RemoteStation::Status(std::string_view text) {
    p_.label.SetStatus(std::string(text));
}

void RemoteStation::StopRunIfGoing() {
    // StartOrStopRun toggles the run, so it is called only while the run is going; that call then
    // stops it.
    if (DialAroundRemoteControl* control = Control(); control != nullptr && control->RunGoing()) {
        control->StartOrStopRun();
    }
}

void RemoteStation::Accepting(const std::string& address) {
    Status("Запрос на соединение с клиентом IP: " + address + " принят");
}

void RemoteStation::Connected(ConnectionId id) {
    p_.label.SetColour(RemoteLabelColour::kGreen);
    // Later connections still turn the label green, but Received ignores their reads.
    if (!registered_) {
        registered_ = id;
    }
    Status(kStatusConnect);
}

void RemoteStation::Disconnected(ConnectionId id) {
    // Closing a connection that is not registered leaves the label and the run as they are.
    if (registered_ != id) {
        return;
    }
    p_.label.SetColour(RemoteLabelColour::kRed);
    registered_.reset();
    Status(kStatusDisconnect);
    const bool keep = p_.config.Read(
        [](const AppConfigData& d) { return d.Get(appcfg::kKeepAroundOnDisconnect); });
    // The kKeepAroundOnDisconnect option decides whether a run survives the client leaving.
    if (!keep) {
        StopRunIfGoing();
    }
}

void RemoteStation::Failed(ConnectionId) {
    // Whichever connection failed, the registered client goes: the station cannot tell whether
    // its own line is still good.
    p_.label.SetColour(RemoteLabelColour::kRed);
    registered_.reset();
    Status(kStatusError);
    StopRunIfGoing();
}

void RemoteStation::Received(ConnectionId id, std::string_view read, bool overlong) {
    // The count is taken before any check, so ignored, overlong and unregistered reads are counted
    // too.
    bytesRead_ += read.size();
    if (registered_ != id || !RemoteMode() || overlong) {
        return;
    }
    const ClientCommand command = ParseClientCommand(read);
    DialAroundRemoteControl* control = Control();
    switch (command.kind) {
        case ClientCommandKind::kIgnored:
            return;
        case ClientCommandKind::kStartOrStop:
            if (control == nullptr) {
                p_.prompt.AskLater({std::string(kNoDialAroundBooth), "Error Around",
                                    PromptButtons::Ok, PromptIcon::Error},
                                   [](PromptAnswer) {});
                return;
            }
            // Statistics follow only when the run is going after the toggle; stopping a run sends
            // nothing here.
            if (control->StartOrStopRun()) {
                Notice(control->StatisticsMessage());
            }
            return;
        case ClientCommandKind::kLoadSound: {
            // The answer goes to the first connection whatever the send rule says.
            const bool inside = FileInsideFolder(p_.workDir, command.fileName).has_value();
            const bool loaded =
                inside && control != nullptr && control->LoadMessageSound(command.fileName);
            p_.link.SendToFirst(loaded ? "H:" : "I:");
            return;
        }
    }
}

void RemoteStation::Refused(const std::string& channel, const std::string& address) {
    p_.log.LogEvent(OperatorLogEvent::kError,
                    {"Удаленная станция: отклонено соединение (" + channel + ") с IP: " + address});
}

void RemoteStation::UploadContacted(const std::string&) {
    Status(kStatusUploadContacted);
}

void RemoteStation::UploadProgress(std::size_t bytes) {
    Status("Client Upgrade Reading " + std::to_string(bytes) + " bytes");
}

void RemoteStation::Uploaded(const std::vector<uint8_t>& bytes) {
    // Outside remote mode an upload is thrown away: no file is written and no answer is sent.
    if (!RemoteMode()) {
        return;
    }
    // Replaced in one step: a list cut short by a crash never stands in for the old one. Its
    // numbers are kept by the list's table, so the file is not synced.
    const std::filesystem::path path = p_.workDir / kUploadFile;
    const std::string failed = WriteFileAtomically(path, bytes, FileSync::kLeaveToSystem);
    // A non-empty result is the failure text; it is shown as the status and answered with "C:".
    if (!failed.empty()) {
        Status(failed);
        Notice("C:");
        return;
    }
    Status("Client Upgrade Received " + std::to_string(bytes.size()) + " bytes");
    DialAroundRemoteControl* control = Control();
    // The control refuses while a run is going or when the file gives no numbers, and the answer
    // is then "C:". On success "B:" and the statistics pass the send rule one at a time, so either
    // may be held back.
    if (control != nullptr && control->RebuildListFrom(path.string())) {
        Notice("B:");
        Notice(control->StatisticsMessage());
    } else {
        Notice("C:");
    }
}

void RemoteStation::UploadDropped(const std::string& why) {
    Status(why);
}

void RemoteStation::Notice(std::string_view message) {
    // The send rule sees whether the run is going and whether a client is registered. A refused
    // notice is dropped, not kept for later.
    if (!RemoteMode() || !SendRuleLets(message, RunGoing(), registered_.has_value())) {
        return;
    }
    p_.link.SendToFirst(std::string(message));
}

}  // namespace miradel
