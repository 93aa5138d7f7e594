/*
 * Reads and writes the store tables behind the booths and the fiscal printer: the
 * unclaimed-balance total, the calls of a receipt taken from the INFO table or from a pending
 * journal row, INFO rows for billed calls, and the FPRINT fiscal protocol. Readers skip rows they
 * cannot parse rather than failing the whole read. The fiscal protocol's Append reports failure by
 * returning false instead of throwing.
 */
#include "app/wiring/StoreAdapters.h"

#include <cstdio>

#include "cashdesk/AmountText.h"
#include "store/Selection.h"
#include "store/TableCatalogue.h"

namespace miradel {

Money OpenUnclaimedTotal(TDMInfo& dm) {
    Money total = 0;
    try {
        Table& t = dm.tblReturn;
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            // Only FLAG 0 rows are open; an unreadable RET_SUMMA text adds nothing instead of
            // stopping the sum.
            if (t.FieldByName("FLAG").AsInteger() == 0) {
                total += ReadAmount(t.FieldByName("RET_SUMMA").AsString()).value_or(0);
            }
        }
    } catch (const std::exception&) {
        // Whatever was summed before the table failed is returned, so the cash window still gets a
        // figure.
        return total;
    }
    return total;
}

namespace {

// "mm:ss" as the call table keeps a duration (the minutes may run to three digits).
std::optional<int32_t> DurationOf(const std::string& text) {
    unsigned minutes = 0;
    unsigned seconds = 0;
    char end = 0;
    // Exactly two conversions are required. A trailing character after the seconds, as in "3:07x",
    // is read by %c and makes three, so that text is refused. The minutes bound keeps
    // minutes*60+seconds within int32.
    if (std::sscanf(text.c_str(), "%u:%u%c", &minutes, &seconds, &end) != 2 || seconds > 59 ||
        minutes > 100000) {
        return std::nullopt;
    }
    // For example "12:05" gives 12*60+5 = 725 seconds.
    return static_cast<int32_t>(minutes * 60 + seconds);
}

}  // namespace

std::vector<InfoKabin> CallsOfReceipt(TDMInfo& dm, int32_t receiptNumber) {
    std::vector<InfoKabin> calls;
    // A table object of its own: the writers' object keeps its order and selection.
    Table table(dm.APPD_MAIN(), *FindTableDef("INFO"), "tblInfoOfReceipt");
    table.Open();
    table.SelectIndex("");  // the order of writing
    table.SetSelection(Selection().Where("TICKET", Compare::Equal, int64_t{receiptNumber}));
    for (table.First(); !table.Eof(); table.Next()) {
        const std::optional<int32_t> duration =
            DurationOf(table.FieldByName("DURATION").AsString());
        const std::optional<Money> charge = ReadAmount(table.FieldByName("SUMMA").AsString());
        const std::optional<Money> tariff = ReadAmount(table.FieldByName("TARIF").AsString());
        // A row with any of the three texts unreadable is left out silently; the receipt's other
        // rows are still returned.
        if (!duration || !charge || !tariff) {
            continue;
        }
        InfoKabin call;
        call.boothNumber = static_cast<int16_t>(table.FieldByName("NUMBER").AsInteger());
        call.SetDigits(table.FieldByName("DIAL_UP").AsString());
        call.duration = *duration;
        call.charge = *charge;
        call.tariff = *tariff;
        const CalendarDate date = table.FieldByName("_DATE").AsDate();
        const TimeOfDay time = table.FieldByName("_TIME").AsTime();
        call.year = date.year;
        call.month = static_cast<uint8_t>(date.month);
        call.day = static_cast<uint8_t>(date.day);
        call.hour = static_cast<uint8_t>(time.hour);
        call.minute = static_cast<uint8_t>(time.minute);
        call.second = static_cast<uint8_t>(time.second);
        calls.push_back(call);
    }
    table.Close();
    return calls;
}

std::optional<InfoKabin> CallOfReceipt(const JournalRecord& row, int32_t receiptNumber) {
    // Only an insert into INFO can carry a call not yet written; any other action or table gives
    // nothing.
    if (row.action != RecordAction::kInsert || row.table != "INFO") {
        return std::nullopt;
    }
    const auto* ticket = std::get_if<int64_t>(row.Field("TICKET"));
    const auto* booth = std::get_if<int64_t>(row.Field("NUMBER"));
    const auto* dialled = std::get_if<std::string>(row.Field("DIAL_UP"));
    const auto* duration = std::get_if<std::string>(row.Field("DURATION"));
    const auto* charge = std::get_if<RecordMoney>(row.Field("SUMMA"));
    const auto* tariff = std::get_if<RecordMoney>(row.Field("TARIF"));
    const auto* date = std::get_if<RecordDate>(row.Field("_DATE"));
    const auto* time = std::get_if<RecordTime>(row.Field("_TIME"));
    // std::get_if returns null both when a field is absent and when it holds another type, so
    // either case, or a different ticket, rejects the row.
    if (ticket == nullptr || *ticket != receiptNumber || booth == nullptr || dialled == nullptr ||
        duration == nullptr || charge == nullptr || tariff == nullptr || date == nullptr ||
        time == nullptr) {
        return std::nullopt;
    }
    const std::optional<int32_t> seconds = DurationOf(*duration);
    if (!seconds) {
        return std::nullopt;
    }
    InfoKabin call;
    call.boothNumber = static_cast<int16_t>(*booth);
    call.SetDigits(*dialled);
    call.duration = *seconds;
    call.charge = charge->amount;
    call.tariff = tariff->amount;
    call.year = date->year;
    call.month = static_cast<uint8_t>(date->month);
    call.day = static_cast<uint8_t>(date->day);
    call.hour = static_cast<uint8_t>(time->hour);
    call.minute = static_cast<uint8_t>(time->minute);
    call.second = static_cast<uint8_t>(time->second);
    return call;
}

bool StoreCallRecords::WriteCallRecord(const BilledCall& billed) {
    // The billed call is copied field by field into the store's FinishedCall shape, hundredths
    // included.
    FinishedCall call;
    call.boothNumber = billed.call.boothNumber;
    call.dialled = std::string(billed.call.Digits());
    call.durationSeconds = billed.call.duration;
    call.charge = billed.call.charge;
    call.start.year = billed.call.year;
    call.start.month = billed.call.month;
    call.start.day = billed.call.day;
    call.start.hour = billed.call.hour;
    call.start.minute = billed.call.minute;
    call.start.second = billed.call.second;
    call.start.hundredths = billed.call.hundredths;
    // The write is handed to WriteWithRetry with the info-table status code, and its result is
    // what this method returns.
    return WriteWithRetry(retry_, kStatusErrorInfo, [&] {
        return dm_.WriteCallRecord(call, billed.receiptNumber, billed.operatorNo,
                                   billed.advanceTaken, billed.advanceLeft, billed.call.tariff);
    });
}

}  // namespace miradel

#include <fmt/format.h>

#include "store/BDEUtil.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

// Only the day part of a FiscalDate is used; its time plays no part in the date range.
CalendarDate DateOfRow(const FiscalDate& d) {
    return {d.year, d.month, d.day};
}

}  // namespace

bool StoreFiscalProtocol::Append(const FiscalProtocolRow& row) {
    Table& table = dm_.tblThreadFisc;
    try {
        table.Open();
        // A table that opens in any state other than browse gets no row, and the call reports
        // false.
        if (table.State() != TableState::Browse) {
            return false;
        }
        table.Append();
        table.FieldByName("FLAG").SetInteger(row.flag);
        // An absent ticket or exflag leaves the field null, which Select reads back as an empty
        // optional.
        if (row.ticket) {
            table.FieldByName("TICKET").SetInteger(*row.ticket);
        }
        table.FieldByName("DESR").SetString(row.desr);
        table.FieldByName("_DATE").SetDate({row.when.year, row.when.month, row.when.day});
        table.FieldByName("_TIME").SetTime({row.when.hour, row.when.minute, row.when.second});
        if (row.exflag) {
            table.FieldByName("EXFLAG").SetInteger(*row.exflag);
        }
        table.Post();
        return true;
    } catch (const std::exception&) {
        // A failure after Append would leave the table in insert state; cancelling drops the
        // half-filled row so the next Append starts from browse.
        if (table.State() == TableState::Insert) {
            table.Cancel();
        }
        return false;
    }
}

std::vector<FiscalProtocolRow> StoreFiscalProtocol::Select(const FiscalDate& from,
                                                           const FiscalDate& to) {
    std::vector<FiscalProtocolRow> rows;
    Table& table = dm_.tblFprint;
    table.Open();
    table.SelectIndex("FP_DATE");
    // Rows are walked in FP_DATE order and limited by _DATE alone; times are not compared.
    table.SetSelection(Selection().Between("_DATE", DateOfRow(from), DateOfRow(to)));
    for (table.First(); !table.Eof(); table.Next()) {
        FiscalProtocolRow row;
        row.autoId = table.FieldByName("AUTO").AsInteger();
        if (!table.FieldByName("TICKET").IsNull()) {
            row.ticket = static_cast<int32_t>(table.FieldByName("TICKET").AsInteger());
        }
        row.flag = static_cast<int16_t>(table.FieldByName("FLAG").AsInteger());
        row.desr = table.FieldByName("DESR").AsString();
        const CalendarDate date = table.FieldByName("_DATE").AsDate();
        const TimeOfDay time = table.FieldByName("_TIME").AsTime();
        row.when = {date.year, date.month, date.day, time.hour, time.minute, time.second};
        if (!table.FieldByName("EXFLAG").IsNull()) {
            row.exflag = static_cast<int16_t>(table.FieldByName("EXFLAG").AsInteger());
        }
        rows.push_back(std::move(row));
    }
    // The selection is cleared so the main connection's table object shows every row to its next
    // user.
    table.ClearSelection();
    return rows;
}

int StoreFiscalProtocol::Purge(const FiscalDate& upTo) {
    Table& table = dm_.tblFprint;
    table.Open();
    table.SelectIndex("FP_DATE");  // the walk stops at the first later record
    // PurgeTable gets the cut-off as a two-digit day and month and a four-digit year, separated by
    // dots; the deleted count is narrowed to int.
    const PurgeResult result =
        PurgeTable(table, fmt::format("{:02}.{:02}.{:04}", upTo.day, upTo.month, upTo.year));
    return static_cast<int>(result.deleted);
}

bool StoreFiscalProtocol::Pack() {
    return PackTable(dm_.tblFprint).ok;
}

}  // namespace miradel
