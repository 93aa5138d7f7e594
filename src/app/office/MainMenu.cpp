/*
 * Keeps the main menu and tool bar as static tables, built once, plus pure functions that decide,
 * from a GuardFacts snapshot or a MenuSetup, whether a command may run and whether an item is
 * shown or enabled. MenuSetupFor turns app.cfg and the LCD port state into a MenuSetup. The
 * visibility and enabling functions read only that setup. CheckGuards walks a guard list in order
 * and returns the first refusal as a warning prompt. EntryOf maps a command back to its entry, so
 * the tool bar and other callers apply the same guards as the menu.
 */
#include "app/office/MainMenu.h"

#include "app/wiring/BoothReceiptPrinter.h"
#include "booths/BoothActivity.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

using G = Guard;
using C = MenuCommand;

// The top-level captions. MenuVisible and MenuEnabled compare an entry's menu field against these
// exact strings, so a changed caption here also changes which menus those checks hide or disable.
constexpr const char* kOptions = "Опции";
constexpr const char* kShiftMenu = "Смена";
constexpr const char* kOrders = "Заказ";
constexpr const char* kService = "Сервис";
constexpr const char* kDatabase = "База данных";
constexpr const char* kPayments = "Платежи";
constexpr const char* kAround = "Обзвон";
constexpr const char* kHelp = "Помощь";
constexpr const char* kBoothsSubmenu = "Кабины";
constexpr const char* kRepairSubmenu = "Восстановление базы данных";

// The `add` helper covers plain items with no submenu and no panel. The booth settings and the two
// repair commands are pushed directly because they carry a submenu caption, and the booth items
// also carry a panel index.
std::vector<MenuEntry> BuildEntries() {
    std::vector<MenuEntry> e;
    auto add = [&e](const char* menu, const char* caption, const char* shortcut, C command,
                    std::vector<G> guards, Visibility visibility = Visibility::kAlways,
                    bool separator = false) {
        e.push_back(
            {menu, "", caption, shortcut, command, std::move(guards), visibility, -1, separator});
    };
    add(kOptions, "АПП", "", C::kMainOptions, {G::kAdministrator});
    // One item per booth. The panel index is 0-based and the caption 1-based: panel 0 is "Кабина
    // 1". The panel is what kBoothIdle tests and what EntryOf matches for kBoothSettings.
    for (int panel = 0; panel < kBoothCount; ++panel) {
        e.push_back({kOptions,
                     kBoothsSubmenu,
                     "Кабина " + std::to_string(panel + 1),
                     "",
                     C::kBoothSettings,
                     {G::kAdministrator, G::kBoothIdle},
                     Visibility::kAlways,
                     panel,
                     false});
    }
    // The guard order decides which refusal is shown. A non-administrator in normal mode hears the
    // autonomous-mode refusal first, because kAutonomous is tested before kAdministrator here.
    add(kOptions, "COM - порт", "", C::kComPort, {G::kAutonomous, G::kAdministrator});
    add(kOptions, "Принтер", "", C::kPrinter, {G::kAdministrator});
    add(kOptions, "ЖКИ - терминалы", "", C::kLcdTerminals, {G::kAdministrator});
    add(kOptions, "Освещение", "", C::kLighting, {G::kAdministrator});
    add(kOptions, "Паспорт", "", C::kPasswords, {G::kAdministrator});
    // The last argument puts a separator line before "Закрыть" inside the Options menu.
    add(kOptions, "Закрыть", "Alt+X", C::kClose, {}, Visibility::kAlways, true);

    add(kShiftMenu, "Касса", "Ctrl+K", C::kKassa, {});
    // Shift and collection test the booths with OfficeAction::kCollection in CheckGuards. The
    // purge items use kNoActiveBoothAtAll, which tests with OfficeAction::kPurge instead.
    add(kShiftMenu, "Смена", "Ctrl+C", C::kShift, {G::kNoActiveBooth});
    add(kShiftMenu, "Инкассация", "Ctrl+I", C::kCollection, {G::kNoActiveBooth});

    add(kOrders, "Прием заказа", "Ctrl+Z", C::kOrderIntake, {});
    add(kOrders, "Расчет заказа", "Ctrl+R", C::kOrderSettlement, {});
    add(kOrders, "Коррекция услуг", "", C::kOrderServices, {G::kAdministrator}, Visibility::kAlways,
        true);
    add(kOrders, "Коррекция исполнения", "", C::kOrderMarks, {G::kAdministrator});
    add(kOrders, "Очистка базы заказа", "", C::kOrderPurge,
        {G::kNoActiveBoothAtAll, G::kAdministrator}, Visibility::kAlways, true);

    add(kService, "Календарь", "Alt+C", C::kCalendar, {});
    add(kService, "Справка", "Alt+S", C::kReference, {});
    add(kService, "Снять вызов", "Ctrl+B", C::kDropCall, {}, Visibility::kAlways, true);
    add(kService, "Кабина", "Alt+K", C::kBoothByNumber, {});
    add(kService, "Временные привилегии", "", C::kTemporaryPrivileges, {});
    add(kService, "Поиск квитанции", "", C::kReceiptLookup, {G::kAdministrator});
    add(kService, "Повторить печать чеков", "", C::kReprintReceipts, {});
    add(kService, "Сброс БУОТ", "", C::kResetLcdUnit, {G::kAdministrator});
    // The separator comes only before the X-report, so the group of fiscal-printer commands that
    // follows is set apart as one block.
    add(kService, "X - отчет", "", C::kXReport, {}, Visibility::kFiscal1141, true);
    add(kService, "Z - отчет", "", C::kZReport, {}, Visibility::kFiscal1141);
    add(kService, "Отменить транзакцию", "", C::kCancelTransaction, {}, Visibility::kFiscal1141);
    add(kService, "Копия фискального чека", "", C::kFiscalCopy, {}, Visibility::kFiscal1141);
    add(kService, "Открыть денежный ящик", "Ctrl+O", C::kOpenDrawer, {}, Visibility::kFiscal1141);
    add(kService, "Восстановить связь", "", C::kRestoreLink, {}, Visibility::kNever);
    add(kService, "Читать протокол МБ(app.log)", "", C::kReadAppLog, {G::kAdministrator},
        Visibility::kAlways, true);
    add(kService, "Читать протокол оператора(hdop.log)", "", C::kReadOperatorLog,
        {G::kAdministrator});

    add(kDatabase, "Сводка звонков АПП", "", C::kCallSummary, {});
    add(kDatabase, "Отчет АПП", "", C::kCallReport, {});
    add(kDatabase, "Очистка базы звонков АПП", "", C::kPurgeCalls,
        {G::kNoActiveBoothAtAll, G::kAdministrator});
    add(kDatabase, "Расчет входящего факса", "", C::kIncomingFax, {}, Visibility::kAlways, true);
    add(kDatabase, "Отчет входящего факса", "", C::kIncomingFaxReport, {});
    add(kDatabase, "Очистка базы входящего факса", "", C::kPurgeIncomingFax, {G::kAdministrator});
    add(kDatabase, "Сводка платежей", "", C::kPaymentSummary, {}, Visibility::kAlways, true);
    add(kDatabase, "Отчет платежей", "", C::kPaymentReport, {});
    add(kDatabase, "Очистка базы платежей", "", C::kPurgePayments, {G::kAdministrator});
    add(kDatabase, "Невостребованные", "", C::kUnclaimed, {}, Visibility::kAlways, true);
    add(kDatabase, "Очистка базы невостребованных", "", C::kPurgeUnclaimed, {G::kAdministrator});
    add(kDatabase, "Протокол фиск. принтера", "", C::kFiscalProtocol, {}, Visibility::kAlways,
        true);
    add(kDatabase, "Очистка протокола", "", C::kPurgeFiscalProtocol, {});
    add(kDatabase, "Аванс", "", C::kAdvanceLog, {}, Visibility::kAlways, true);
    add(kDatabase, "Очистка аванса", "", C::kPurgeAdvances, {G::kAdministrator});
    // Both repair commands share one submenu and the same guards. Administrator is tested first,
    // so a non-administrator is refused for access before the autonomous-mode check runs.
    // separatorBefore is set only for the reindex item.
    for (auto [caption, command] : {std::pair{"Реиндексация базы данных", C::kReindex},
                                    std::pair{"Ремонт таблиц базы данных", C::kRepairTables}}) {
        e.push_back({kDatabase,
                     kRepairSubmenu,
                     caption,
                     "",
                     command,
                     {G::kAdministrator, G::kAutonomousRepair},
                     Visibility::kAlways,
                     -1,
                     command == C::kReindex});
    }

    add(kPayments, "Редактирование", "", C::kPaymentKinds, {G::kAdministrator});
    add(kPayments, "Прием платежа", "", C::kPaymentAccept, {});

    add(kAround, "Формирование таблицы", "", C::kAroundTable, {});
    add(kAround, "Коррекция", "", C::kAroundCorrection, {});
    add(kAround, "Сводная ведомость", "", C::kAroundSummary, {});
    add(kAround, "Очистка базы данных", "", C::kAroundPurge, {G::kAdministrator});
    add(kAround, "Режим работы", "", C::kAroundMode, {G::kAdministrator}, Visibility::kAlways,
        true);
    add(kAround, "Проверка звука", "", C::kAroundSoundCheck, {});

    add(kHelp, "Справка АПП", "", C::kHelpContents, {});
    add(kHelp, "О программе", "", C::kAbout, {});
    return e;
}

// Every guard refusal is a warning with an OK button only; the caller gets a message to show and
// no choice to make.
PromptRequest Refusal(const char* text, const char* caption) {
    return {text, caption, PromptButtons::Ok, PromptIcon::Warning};
}

}  // namespace

// Built on the first call. The function-local static is initialised once under the language's
// rules, and the returned reference stays valid for the rest of the program.
const std::vector<MenuEntry>& MainMenuEntries() {
    static const std::vector<MenuEntry> entries = BuildEntries();
    return entries;
}

const std::vector<std::string>& MainMenuTitles() {
    static const std::vector<std::string> titles{kOptions,  kShiftMenu, kOrders, kService,
                                                 kDatabase, kPayments,  kAround, kHelp};
    return titles;
}

// kAroundStartStop appears only here and has no menu entry, so EntryOf returns its guardless
// fallback for it.
const std::vector<ToolButton>& ToolBarButtons() {
    static const std::vector<ToolButton> buttons{
        {"Смена", C::kShift},
        {"Касса", C::kKassa},
        {"Инкассация", C::kCollection},
        {"Справка", C::kReference},
        {"Старт/Стоп обзвона", C::kAroundStartStop},
        {"Режим работы обзвона", C::kAroundMode},
        {"Прием заказа", C::kOrderIntake},
        {"Расчет заказа", C::kOrderSettlement},
        {"Прием платежей", C::kPaymentAccept},
        {"Открыть денежный ящик", C::kOpenDrawer},
    };
    return buttons;
}

// Tests the guards in the order given and returns at the first refusal. An empty list always
// passes. A repeated guard is simply tested again.
std::optional<PromptRequest> CheckGuards(std::span<const Guard> guards, const GuardFacts& facts,
                                         int panel) {
    for (Guard guard : guards) {
        switch (guard) {
            case G::kAdministrator:
                if (!facts.administrator) {
                    return Refusal("Права доступа не администратора!", "Error Access");
                }
                break;
            case G::kBoothIdle:
                // A panel outside 0..kBoothCount-1, such as the -1 of entries without a booth,
                // makes this guard pass without looking at any booth.
                if (panel >= 0 && panel < kBoothCount &&
                    CountsAsActive(facts.booths[panel], OfficeAction::kReconfigure)) {
                    return Refusal("Кабина активна!", "Error Access");
                }
                break;
            case G::kNoActiveBooth:
            case G::kNoActiveBoothAtAll: {
                // The two guards differ only in the action handed to CountsAsActive; either one
                // refuses as soon as any booth counts as active for that action.
                const OfficeAction action =
                    guard == G::kNoActiveBooth ? OfficeAction::kCollection : OfficeAction::kPurge;
                for (const BoothSnapshot& s : facts.booths) {
                    if (CountsAsActive(s, action)) {
                        return Refusal("Одна из кабин активна!", "Error Close");
                    }
                }
                break;
            }
            // kAutonomous and kAutonomousRepair test the same fact and differ only in the refusal
            // text and caption.
            case G::kAutonomous:
                if (!facts.autonomous) {
                    return Refusal("Требуется перевести программу в режим АВТОНОМ",
                                   "Error Avtonom");
                }
                break;
            case G::kAutonomousRepair:
                if (!facts.autonomous) {
                    return Refusal("Перевести программу в режим АВТОНОМ", "Error Avtonom");
                }
                break;
        }
    }
    return std::nullopt;
}

std::optional<PromptRequest> CheckGuards(const MenuEntry& entry, const GuardFacts& facts) {
    return CheckGuards(entry.guards, facts, entry.panel);
}

// Returns the first entry with the command. The panel takes part in the match only for
// kBoothSettings: EntryOf(kBoothSettings, 3) returns "Кабина 4". A command with no matching entry
// gets the static `none`, which has no guards, so CheckGuards lets it run.
const MenuEntry& EntryOf(MenuCommand command, int panel) {
    for (const MenuEntry& entry : MainMenuEntries()) {
        if (entry.command == command && (command != C::kBoothSettings || entry.panel == panel)) {
            return entry;
        }
    }
    // Tool-bar-only commands have no guards of their own.
    static const MenuEntry none{"", "",   "", "", C::kAroundStartStop, {}, Visibility::kAlways,
                                -1, false};
    return none;
}

// The receipt device decides two flags. The Mercury 114.1F turns on the fiscal items. A receipt
// printer hides Payments whatever kPayments says. Orders are enabled only when both intake and
// settlement are switched on in app.cfg.
MenuSetup MenuSetupFor(const AppConfig& config, bool lcdPortOpen) {
    MenuSetup setup;
    const int32_t device = config.Get(appcfg::kReceiptDevice);
    setup.fiscal1141 = device == kReceiptMercury1141F;
    setup.paymentsMenu = device != kReceiptPrinter && config.Get(appcfg::kPayments);
    setup.ordersEnabled = config.Get(appcfg::kOrderIntake) && config.Get(appcfg::kOrderSettlement);
    setup.resetLcdEnabled = lcdPortOpen;
    setup.remoteAround = config.Get(appcfg::kRemoteAround);
    return setup;
}

// The return after the switch covers any Visibility value the switch does not name.
bool EntryVisible(const MenuEntry& entry, const MenuSetup& setup) {
    switch (entry.visibility) {
        case Visibility::kAlways:
            return true;
        case Visibility::kNever:
            return false;
        case Visibility::kFiscal1141:
            return setup.fiscal1141;
    }
    return true;
}

// Every item follows its top-level menu's enabled state, except "Сброс БУОТ", which depends only
// on the LCD port. With ordersEnabled false, every item of "Заказ" is disabled.
bool EntryEnabled(const MenuEntry& entry, const MenuSetup& setup) {
    if (entry.command == C::kResetLcdUnit) {
        return setup.resetLcdEnabled;
    }
    return MenuEnabled(entry.menu, setup);
}

// Only the Payments menu can be hidden; every other title is always shown.
bool MenuVisible(const std::string& menu, const MenuSetup& setup) {
    return menu != kPayments || setup.paymentsMenu;
}

// Orders follow ordersEnabled, and dial-around is disabled while it is run remotely. Every other
// menu is always enabled.
bool MenuEnabled(const std::string& menu, const MenuSetup& setup) {
    if (menu == kOrders) {
        return setup.ordersEnabled;
    }
    if (menu == kAround) {
        return !setup.remoteAround;
    }
    return true;
}

// Follows the same settings as the menus. The drawer button is disabled, not hidden, without the
// 114.1F, while its menu item is hidden instead.
bool ToolButtonEnabled(MenuCommand command, const MenuSetup& setup) {
    switch (command) {
        case C::kAroundStartStop:
        case C::kAroundMode:
            return !setup.remoteAround;
        case C::kOrderIntake:
        case C::kOrderSettlement:
            return setup.ordersEnabled;
        case C::kPaymentAccept:
            return setup.paymentsMenu;
        case C::kOpenDrawer:
            return setup.fiscal1141;
        default:
            return true;
    }
}

}  // namespace miradel
