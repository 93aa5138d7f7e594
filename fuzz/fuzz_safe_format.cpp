// The printf-style templates of the office's text files, checked and filled. The input's first
// byte chooses the kinds of up to four values (two bits each); the rest is the template.

#include <cstdlib>
#include <limits>
#include <vector>

#include "FuzzSupport.h"
#include "common/SafeFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    if (size == 0) {
        return 0;
    }
    const std::string_view tmpl = fuzz::Text(data + 1, size - 1);
    std::vector<FormatArg> args;
    std::vector<FormatArgKind> kinds;
    for (int i = 0; i < 4; ++i) {
        switch ((data[0] >> (2 * i)) & 3) {
            case 0:
                args.emplace_back(i % 2 ? std::numeric_limits<long long>::min() : -42LL);
                break;
            case 1:
                args.emplace_back(std::string("Кабина № 7"));
                break;
            case 2:
                args.emplace_back(i % 2 ? -1e300 : 1234.5678);
                break;
            default:
                args.emplace_back(std::numeric_limits<double>::quiet_NaN());
                break;
        }
        kinds.push_back(KindOf(args.back()));
    }
    (void)CheckTemplate(tmpl, kinds);
    (void)FormatTemplate(tmpl, args);
    (void)FormatTemplate(tmpl, std::span<const FormatArg>());
    return 0;
}
