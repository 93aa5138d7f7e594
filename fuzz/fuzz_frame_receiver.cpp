// Controller line bytes, one at a time, through the receiver that cuts frames out of them, the
// processor with its checksum and three-bad-frames rule, the dispatch of messages to booths,
// and the debug view's texts of every frame and rejected run.

#include <cstdlib>
#include <span>

#include "controller/FrameDescription.h"
#include "controller/FrameReceiver.h"
#include "controller/MessageDispatch.h"

namespace {

using namespace miradel;

// Whatever the bytes, a message reaches only a real panel, with a known event and reason.
class CheckingTarget final : public MessageTarget {
  public:
    void Acknowledge() override {}
    void DeliverBoothEvent(int panelIndex, BoothEvent event, int) override {
        if (panelIndex < 0 || panelIndex >= kBoothCount ||
            static_cast<uint32_t>(event) > static_cast<uint32_t>(BoothEvent::kTenthTick)) {
            std::abort();
        }
    }
    void NoteLinkCounters() override {}
    void StopLink(int reason) override {
        if (reason != kStopByController && reason != kStopTimeOut) {
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FrameReceiver receiver;
    FrameProcessor processor;
    CheckingTarget target;
    for (std::size_t i = 0; i < size; ++i) {
        const ReceiveOutcome outcome = receiver.FeedByte(data[i]);
        if (receiver.Pending() > kFrameCapacity || outcome.bytes.Size() > kFrameCapacity) {
            std::abort();
        }
        switch (outcome.kind) {
            case ReceiveKind::kAcknowledgement:
            case ReceiveKind::kFrame:
                (void)DescribeFrame(outcome.bytes, FrameDirection::kReceived);
                (void)processor.Process(outcome.bytes, target);
                break;
            case ReceiveKind::kRejected:
                (void)DescribeRejected(outcome.bytes.Bytes());
                break;
            case ReceiveKind::kNothing:
                break;
        }
    }
    // The input's head taken as one whole frame, in both directions of the debug view.
    const Frame frame(std::span<const uint8_t>(data, size));
    (void)CheckFrame(frame);
    (void)FrameData(frame);
    (void)DescribeFrame(frame, FrameDirection::kSent);
    (void)DescribeFrame(frame, FrameDirection::kReceived);
    return 0;
}
