/*
 * Pops command lines until one logs in or quits; that line's reply then receives the attempt's
 * result.
 */
#include "app/channel/QueuedLogin.h"

namespace miradel {

std::optional<std::string> QueuedLogin::Ask() {
    while (auto line = queue_.Pop()) {
        const bool login = line->text.rfind("login ", 0) == 0;
        if (login || line->text == "quit") {
            answer_ = std::move(line->reply);
            // substr(6) drops the "login " prefix.
            return login ? std::optional(line->text.substr(6)) : std::nullopt;
        }
        line->reply("error log in first: login PASSWORD");
    }
    inputEnded_ = true;
    answer_ = console_;
    return std::nullopt;
}

}  // namespace miradel
