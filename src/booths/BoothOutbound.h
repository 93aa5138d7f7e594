#pragma once
// What a booth tells the office beyond its money and its panel: a talk or a fax that the
// office goes on with at the desk. The booth only reports; the office takes each report on the
// engine thread and decides what the desk sees (a billing window, a note). Booths reach it
// through BoothServices; an office without those services gives the booths the null one.

#include <cstdint>
#include <string>

namespace miradel {

// An incoming fax on the booth's line has ended; the desk bills it by its pages.
struct IncomingFaxEnded {
    int panel = 0;
    int16_t boothNumber = 0;
    int32_t seconds = 0;  // how long the line carried it

    friend bool operator==(const IncomingFaxEnded&, const IncomingFaxEnded&) = default;
};

// An ordered call put through to the booth has ended; the desk settles the order.
struct OrderTalkEnded {
    int panel = 0;
    int16_t boothNumber = 0;
    int32_t seconds = 0;  // the talk's length

    friend bool operator==(const OrderTalkEnded&, const OrderTalkEnded&) = default;
};

// A short text the dial-around line reports on its run, for a remote station.
struct DialAroundNotice {
    int panel = 0;
    std::string text;  // "F:", "D:", "S:" …

    friend bool operator==(const DialAroundNotice&, const DialAroundNotice&) = default;
};

class BoothOutbound {
  public:
    virtual ~BoothOutbound() = default;
    virtual void Report(const IncomingFaxEnded& fax) = 0;
    virtual void Report(const OrderTalkEnded& talk) = 0;
    virtual void Report(const DialAroundNotice& notice) = 0;
};

// The desk's side of the reports: the service that takes them over offers one on the office's
// shelf, and the office hands it every report (engine thread).
class DeskOutbound : public BoothOutbound {};

// Hears every report and does nothing with it.
class NoBoothOutbound final : public BoothOutbound {
  public:
    void Report(const IncomingFaxEnded&) override {}
    void Report(const OrderTalkEnded&) override {}
    void Report(const DialAroundNotice&) override {}

    // One for every office and test that does not listen.
    static NoBoothOutbound& Instance() {
        static NoBoothOutbound none;
        return none;
    }
};

}  // namespace miradel
