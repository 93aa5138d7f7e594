/*
 * Picks a topic's help page: `<topic>.html` in the folder when it is a regular file, otherwise
 * index.html. kHelpContents, a missing page or a failed check all give index.html.
 */
#include "app/office/HelpPages.h"

#include <string>
#include <system_error>

namespace miradel {

std::filesystem::path HelpPage(const std::filesystem::path& folder, int topic) {
    std::error_code ec;
    if (topic != kHelpContents) {
        const std::filesystem::path page = folder / (std::to_string(topic) + ".html");
        if (std::filesystem::is_regular_file(page, ec)) {
            return page;
        }
    }
    return folder / "index.html";
}

}  // namespace miradel
