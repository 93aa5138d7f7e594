#pragma once
#include <functional>

namespace miradel {

class ControllerDebugModel;
class ExchangeDebugView;

// The controller link window: its model and the exchange's view, both worked on the engine
// thread, and the way to post work there.
class LinkDebugServices {
  public:
    virtual ~LinkDebugServices() = default;
    virtual ControllerDebugModel& DebugModel() = 0;
    virtual ExchangeDebugView& DebugView() = 0;
    virtual void PostToEngine(std::function<void()> work) = 0;
};

}  // namespace miradel
