// ports.cfg, the COM port map, read from its text and from the working folder; the map it
// gives is written out and read back as the same map.

#include <cstdlib>

#include "FuzzSupport.h"
#include "controller/PortMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const PortMapLoad load = ParsePortMap(fuzz::Text(data, size), kPortMapFileName);
    for (const PortMapIssue& issue : load.issues) {
        (void)issue.Text();
    }
    const PortMapLoad again = ParsePortMap(FormatPortMap(load.map), kPortMapFileName);
    for (int port = -1; port <= kComPortCount; ++port) {
        if (load.map.DevicePath(port) != again.map.DevicePath(port)) {
            std::abort();
        }
    }
    fuzz::WriteFile(std::string(kPortMapFileName), data, size);
    (void)LoadPortMap(fuzz::Folder());
    return 0;
}
