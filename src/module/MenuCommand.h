#pragma once
// Every command of the main window's menus and tool bar, by name. The menu table (MainMenu)
// gives each its caption and guards; a module carries out the commands of its subsystem.

namespace miradel {

enum class MenuCommand {
    // "Опции"
    kMainOptions,
    kBoothSettings,  // "Кабина 1" … "Кабина 16": the entry's panel says which
    kComPort,
    kPrinter,
    kLcdTerminals,
    kLighting,
    kPasswords,
    kClose,
    // "Смена"
    kKassa,
    kShift,
    kCollection,
    // "Заказ"
    kOrderIntake,
    kOrderSettlement,
    kOrderServices,
    kOrderMarks,
    kOrderPurge,
    // "Сервис"
    kCalendar,
    kReference,
    kDropCall,
    kBoothByNumber,
    kTemporaryPrivileges,
    kReceiptLookup,
    kReprintReceipts,  // the plain printer's failed receipts printed again
    kResetLcdUnit,
    kXReport,
    kZReport,
    kCancelTransaction,
    kFiscalCopy,
    kOpenDrawer,
    kRestoreLink,
    kReadAppLog,
    kReadOperatorLog,
    // "База данных"
    kCallSummary,
    kCallReport,
    kPurgeCalls,
    kIncomingFax,
    kIncomingFaxReport,
    kPurgeIncomingFax,
    kPaymentSummary,
    kPaymentReport,
    kPurgePayments,
    kUnclaimed,
    kPurgeUnclaimed,
    kFiscalProtocol,
    kPurgeFiscalProtocol,
    kAdvanceLog,
    kPurgeAdvances,
    kReindex,
    kRepairTables,
    // "Платежи"
    kPaymentKinds,
    kPaymentAccept,
    // "Обзвон"
    kAroundTable,
    kAroundCorrection,
    kAroundSummary,
    kAroundPurge,
    kAroundMode,
    kAroundSoundCheck,
    // "Помощь"
    kHelpContents,
    kAbout,
    // tool bar only
    kAroundStartStop,
    // neither menu nor tool bar: F12, and a click on the dial-around booth's panel
    kDebugWindow,
    kAroundInfo,
};

}  // namespace miradel
