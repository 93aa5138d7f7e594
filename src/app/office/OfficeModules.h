#pragma once
// The modules the office is assembled from, in the order they start (and the reverse of the
// order they shut down). A new subsystem is one more line in OfficeModules.cpp.
#include <memory>
#include <vector>

#include "module/Module.h"

namespace miradel {

std::vector<std::unique_ptr<Module>> OfficeModules();

}  // namespace miradel
