#pragma once
// "О программе": nothing to choose and nothing kept; the window shows what the build knows
// (the program's name, its version and the licence line).

namespace miradel {

struct AboutModel {};

}  // namespace miradel
