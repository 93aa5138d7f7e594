#pragma once
// Every window's services over one office: what the program hands its windows and the
// headless commands that stand for them.
#include "app/office/desk/WindowServices.h"

namespace miradel {

class Office;

class OfficeWindowServices final : public MainOptionsServices,
                                   public SetupFileServices,
                                   public CalendarServices,
                                   public PasswordServices {
  public:
    explicit OfficeWindowServices(Office& office) : office_(office) {}

    // The cash desk module's, once the office has started.
    CashDeskServices& CashDesk();
    MainOptionsServices& MainOptions() { return *this; }
    SetupFileServices& SetupFiles() { return *this; }
    CalendarServices& Calendar() { return *this; }
    PasswordServices& Passwords() { return *this; }
    // The controller link module's, once the office has started.
    LinkDebugServices& LinkDebug();

    // MainOptionsServices
    AppConfigData Opened() const override;
    void Applied(const AppConfigData& opened, const MainOptionsModel& window,
                 const MainOptionsSave& save) override;
    MenuSetup Menus() const override;
    // SetupFileServices
    AppConfig& Options() override;
    // CalendarServices
    TRFTOR& Tariffs() override;
    // PasswordServices
    std::unique_ptr<PasswordRows> Rows() override;

  private:
    Office& office_;
};

}  // namespace miradel
