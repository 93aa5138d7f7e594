#pragma once
// The main window's hooks over a running office: every booth operation is posted to the
// engine thread, so that the window thread never waits for it.
#include "app/ui/MainWindow.h"
#include "app/ui/PanelFeed.h"
#include "common/Scheduler.h"

namespace miradel {

class Office;

// What the main window reads of the office: the caption, the date, the tariff period. The
// commands come from WindowCommands.
MainWindowHooks OfficeHooks(Office& office);

}  // namespace miradel
