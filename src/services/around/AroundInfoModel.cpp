/*
 * Reads the dial-around counters for display and keeps the message file name until Apply writes it
 * to the settings.
 */
#include "services/around/AroundInfoModel.h"

#include "state/AppConfigFields.h"

namespace miradel {

AroundInfoModel::AroundInfoModel(const DialAroundService& service, AppConfig& config)
    : service_(service), config_(config), seen_(service.Version()) {
    messageFile = config.Get(appcfg::kAroundMessageFile);
}

std::vector<std::string> AroundInfoModel::Lines() const {
    const DialAroundStatistics s = service_.Statistics();
    return {"Требуется обзвонить - " + std::to_string(s.tableSize),
            "Проход - " + std::to_string(s.pass), "Всего попыток - " + std::to_string(s.attempts),
            "Успешных попыток - " + std::to_string(s.successes),
            "Дата формирования таблицы - " + s.tableDate};
}

bool AroundInfoModel::Changed() {
    const uint64_t now = service_.Version();
    const bool changed = now != seen_;
    seen_ = now;
    return changed;
}

void AroundInfoModel::Choose(const std::string& file) {
    messageFile = file;
    applyEnabled_ = true;
}

void AroundInfoModel::Apply() {
    // At most the first 127 bytes are stored; Apply stays disabled until the next Choose.
    config_.Set(appcfg::kAroundMessageFile, messageFile.substr(0, 127));
    applyEnabled_ = false;
}

}  // namespace miradel
