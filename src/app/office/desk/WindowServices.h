#pragma once
// What each window reaches of the office: one small interface per window. A window (and the
// headless command that stands for it) is given its own interface only, never the office as a
// whole and never a booth; OfficeWindowServices implements them all over one office.
#include <functional>
#include <memory>

#include "app/office/MainMenu.h"
#include "app/office/PasswordsModel.h"
#include "cashdesk/CashDeskServices.h"
#include "cashdesk/KassaWindowModel.h"
#include "common/Clock.h"
#include "common/Money.h"
#include "controller/LinkDebugServices.h"
#include "state/AppConfig.h"

namespace miradel {

class MainOptionsModel;
struct MainOptionsSave;
class TRFTOR;

// "Главные опции": the options as they are when the window opens, and what "Применить" does
// once app.cfg was written (the menus follow the options).
class MainOptionsServices {
  public:
    virtual ~MainOptionsServices() = default;
    virtual AppConfigData Opened() const = 0;
    virtual void Applied(const AppConfigData& opened, const MainOptionsModel& window,
                         const MainOptionsSave& save) = 0;
    virtual MenuSetup Menus() const = 0;
};

// The setup windows that keep their own part of app.cfg ("COM-порт", printer setup).
class SetupFileServices {
  public:
    virtual ~SetupFileServices() = default;
    virtual AppConfig& Options() = 0;
};

// "Календарь": the tariff engine whose day marks it edits.
class CalendarServices {
  public:
    virtual ~CalendarServices() = default;
    virtual TRFTOR& Tariffs() = 0;
};

// "Пароли": the passwords table, kept on the window thread.
class PasswordServices {
  public:
    virtual ~PasswordServices() = default;
    virtual std::unique_ptr<PasswordRows> Rows() = 0;
};

}  // namespace miradel
