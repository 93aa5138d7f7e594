#pragma once
// The main window's "Remote" label: green while a remote client is registered, red before one
// came and after it left or failed, and the server's last status text (shown as the label's
// tip). The engine thread sets it; the window reads it on its own thread.
#include <mutex>
#include <string>

namespace miradel {

enum class RemoteLabelColour { kRed, kGreen };

class RemoteLabelModel {
  public:
    struct Look {
        RemoteLabelColour colour = RemoteLabelColour::kRed;
        std::string status;
    };

    void SetColour(RemoteLabelColour colour) {
        std::lock_guard lock(mutex_);
        look_.colour = colour;
    }
    void SetStatus(std::string status) {
        std::lock_guard lock(mutex_);
        look_.status = std::move(status);
    }
    Look Latest() const {
        std::lock_guard lock(mutex_);
        return look_;
    }

  private:
    mutable std::mutex mutex_;
    Look look_;
};

}  // namespace miradel
