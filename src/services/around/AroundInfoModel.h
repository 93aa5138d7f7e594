#pragma once
// " Информация", shown without holding the main window by a click on the dial-around booth's
// panel: the run's counters and the list's date, refreshed while the run goes on, and the
// message file, which "Обзор" chooses and "Применить" or "OK" stores.

#include <functional>
#include <string>
#include <vector>

#include "services/around/DialAroundService.h"

namespace miradel {

class AroundInfoModel {
  public:
    static constexpr const char* kTitle = " Информация";

    AroundInfoModel(const DialAroundService& service, AppConfig& config);

    // The five lines as shown ("Требуется обзвонить - 3" …).
    std::vector<std::string> Lines() const;
    // True when the run changed what the window shows since the last look.
    bool Changed();

    std::string messageFile;
    bool ApplyEnabled() const { return applyEnabled_; }
    // "Обзор" chose a file.
    void Choose(const std::string& file);
    // "Применить" (and "OK"): the name stored, the settings marked for saving.
    void Apply();

  private:
    const DialAroundService& service_;
    AppConfig& config_;
    uint64_t seen_ = 0;
    bool applyEnabled_ = false;
};

}  // namespace miradel
