// The booth controller simulator's scripts: clients in the booths and a misbehaving controller,
// one step a line.

#include <cstdlib>

#include "FuzzSupport.h"
#include "KabScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel::kabsim;
    const ScriptParse parse = ParseKabScript(miradel::fuzz::Text(data, size));
    // The errors listed, and one line saying that the rest are not.
    if (parse.errors.size() > kMaxScriptErrors + 1) {
        std::abort();
    }
    for (const ScriptError& error : parse.errors) {
        (void)error.Text();
    }
    return 0;
}
