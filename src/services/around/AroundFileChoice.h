#pragma once
// A file the operator picks for the dial-around (the list to form, a message sound): the
// window route shows a file-open dialog with the filter; headless mode names the file.

#include <filesystem>
#include <string>

namespace miradel {

struct AroundFileChoice {
    std::string title;
    std::string filter;  // "текст, данные|*.txt;*.dat; |Все файлы|*.*"
    std::filesystem::path folder;
    std::filesystem::path chosen;  // empty: cancelled
};

}  // namespace miradel
