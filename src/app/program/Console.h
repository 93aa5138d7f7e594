#pragma once
// The headless office's console: every line goes to stdout whole, from whichever thread;
// prompts are answered by a fixed policy and shown with their answer; program states and
// message boxes are shown as they come.
#include <mutex>
#include <string>
#include <string_view>

#include "app/channel/ServiceNotifier.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"

namespace miradel::office {

enum class AnswerPolicy { kYes, kNo, kFirst };

// The headless protocol's version, the first line on standard output. Version 2: a line the
// office prints on its own begins with a prefix of its own ("note: ", "state: ", "message: ",
// "prompt: ", "printer: ", "control: ", "protocol: "), never with "ok" or "error", which
// begin the one result line of each command.
inline constexpr int kHeadlessProtocolVersion = 2;
std::string ProtocolLine();  // "protocol: 2"
// A receipt printer job that failed, as the console tells of it.
std::string PrinterNotice(std::string_view error);

class Console {
  public:
    void Line(std::string_view text);

  private:
    std::mutex mutex_;
};

// One line for a text that may hold line breaks.
std::string OneLine(std::string_view text);

class ConsolePrompt final : public OperatorPrompt {
  public:
    ConsolePrompt(Console& console, AnswerPolicy policy) : console_(console), policy_(policy) {}
    PromptAnswer Ask(const PromptRequest& request) override;

  private:
    Console& console_;
    AnswerPolicy policy_;
};

// Program states are also told to systemd when it runs the office (`service` not null).
class ConsoleStatus final : public ProgramStatusSink {
  public:
    explicit ConsoleStatus(Console& console, ServiceNotifier* service = nullptr)
        : console_(console), service_(service) {}
    void ShowProgramState(std::string_view text, StateColour colour, bool abnormal) override;
    void RaiseError(std::string_view text) override;
    void DisableWindowTimer() override {}

  private:
    Console& console_;
    ServiceNotifier* service_;
};

}  // namespace miradel::office
