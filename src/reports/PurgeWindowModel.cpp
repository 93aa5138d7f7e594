/*
 * Runs one purge window over its table. PurgeWindowOf finds the window's description by table
 * name, ignoring case. Open puts today's date in the input, Purge deletes records up to that date
 * and writes the date back as the store read it, and Pack compacts the table. Purge and Pack each
 * log the window's event, and the status and count stay in the model for the window to show.
 */
#include "reports/PurgeWindowModel.h"

#include <fmt/format.h>

#include <strings.h>

#include "store/StoreError.h"

namespace miradel {

const PurgeWindow* PurgeWindowOf(std::string_view table) {
    for (const PurgeWindow& window : PurgeWindows()) {
        // The sizes are compared first, so a name that shares only a prefix, such as "INFOX"
        // against "INFO", does not match.
        if (window.table.size() == table.size() &&
            ::strncasecmp(window.table.data(), table.data(), table.size()) == 0) {
            return &window;
        }
    }
    return nullptr;
}

PurgeWindowModel::PurgeWindowModel(const PurgeWindow& window, Table& table, const Clock& clock,
                                   OperatorLogSink& operatorLog)
    : window_(window), table_(table), clock_(clock), operatorLog_(operatorLog) {}

void PurgeWindowModel::Open() {
    const LocalDateTime now = clock_.Now();
    // For 5 March 2009 this gives "05.03.09".
    dateText = fmt::format("{:02}.{:02}.{:02}", now.day, now.month, now.year % 100);
    status_ = std::string(kPurgeReady);
    deleted_ = 0;
}

std::optional<PromptRequest> PurgeWindowModel::Purge() {
    status_ = std::string(kPurgeWait);
    deleted_ = 0;
    try {
        // A window that keeps unpaid records always purges with Settled, whatever the choice says.
        const PurgeChoice applied = window_.keepsUnpaid ? PurgeChoice::Settled : choice;
        const PurgeResult result = PurgeTable(table_, dateText, applied, window_.clearsIndex);
        dateText = result.limitText;
        deleted_ = result.deleted;
        status_ = result.status;
    } catch (const BadValueError&) {
        // On a bad date the status returns to ready and deleted_ stays 0.
        status_ = std::string(kPurgeReady);
        return PromptRequest{"Неверная дата: " + dateText, std::string(window_.caption),
                             PromptButtons::Ok, PromptIcon::Warning};
    } catch (const StoreError& error) {
        status_ = std::string(kPurgeReady);
        return PromptRequest{error.what(), std::string(window_.caption), PromptButtons::Ok,
                             PromptIcon::Error};
    }
    Log(window_.purgeEvent);
    return std::nullopt;
}

bool PurgeWindowModel::Pack() {
    const PackResult result = PackTable(table_);
    status_ = result.status;
    packDetail_ = result.detail;
    Log(window_.packEvent);
    return result.ok;
}

void PurgeWindowModel::Log(int event) {
    // A negative event number means the window has no entry for this action, and nothing is
    // logged.
    if (event >= 0) {
        operatorLog_.LogEvent(static_cast<OperatorLogEvent>(event), {dateText});
    }
}

}  // namespace miradel
