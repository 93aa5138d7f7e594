/*
 * Appends single records to the office's SQLite tables and answers a few direct queries on them,
 * for booths, fax, cash and payment code. The constructor binds each Table object to one of three
 * connections, two on the APPD file and one on APPZ. Every writer funnels through AppendRecord,
 * which holds the table's connection lock across the ready check, append, fill and post. It
 * returns false without writing when the table is not in browse state. Operator number, fax price
 * and fax number come from the OfficeCounters callbacks, and each falls back to 0 when a callback
 * is unset.
 */
#include "store/TDMInfo.h"

#include <algorithm>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include "store/DialAroundList.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

// Dereferences FindTableDef's result directly, so the name passed must be one the table
// definitions know.
const TableDef& Def(std::string_view name) {
    return *FindTableDef(name);
}

}  // namespace

// Formats whole seconds as zero-padded minutes and seconds, with minutes not wrapped into hours.
// For example, 3725 gives 62 minutes and 5 seconds, "62:05". Negative input is clamped and prints
// "00:00".
std::string MinutesSecondsText(int32_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

// The connections are declared before the tables, so they are built first and each table gets a
// live connection. Creating the files with all their tables is left to Connection's
// CreateIfMissing mode.
TDMInfo::TDMInfo(const std::filesystem::path& workDir, const Clock& clock, OfficeCounters counters)
    : appdMain_(std::make_unique<Connection>(workDir, Alias::APPD, OpenMode::CreateIfMissing,
                                             "APPD_MAIN")),
      appdThread_(std::make_unique<Connection>(workDir, Alias::APPD, OpenMode::CreateIfMissing,
                                               "APPD_THREAD")),
      appz_(std::make_unique<Connection>(workDir, Alias::APPZ, OpenMode::CreateIfMissing, "APPZ")),
      tblInfo(*appdMain_, Def("INFO"), "tblInfo"),
      tblPassword(*appdMain_, Def("PASSWORD"), "tblPassword"),
      tblRingRound(*appdThread_, Def("RINGROUND"), "tblRingRound"),
      tblRound(*appdThread_, Def("TABLEROUND"), "tblRound"),
      tblEnterFax(*appdMain_, Def("ENTERFAX"), "tblEnterFax"),
      tblGor(*appdMain_, Def("REFER"), "tblGor"),
      tblNs(*appdMain_, Def("NS"), "tblNs"),
      tblZSrv(*appz_, Def("ZService"), "tblZSrv"),
      tblZakaz(*appz_, Def("ZAKAZ"), "tblZakaz"),
      tblFprint(*appdMain_, Def("FPRINT"), "tblFprint"),
      tblThreadFisc(*appdThread_, Def("FPRINT"), "tblThreadFisc"),
      tblTpay(*appdThread_, Def("TPAY"), "tblTpay"),
      tblReturn(*appdMain_, Def("RETSUMMA"), "tblReturn"),
      tblPay(*appdThread_, Def("REPORTPAY"), "tblPay"),
      tblAvans(*appdMain_, Def("AVANSINFO"), "tblAvans"),
      tblAZakaz(*appz_, Def("ZRESULT"), "tblAZakaz"),
      clock_(clock),
      counters_(std::move(counters)) {
    // Only TPAY and REPORTPAY are opened here; the other tables open lazily on their first write
    // through AppendRecord.
    tblTpay.Open();
    tblPay.Open();
}

TDMInfo::~TDMInfo() = default;

// Lists the table objects in the header's declaration order; CloseAllTables and OpenAllTables walk
// them in this order.
std::vector<Table*> TDMInfo::AllTables() {
    return {&tblInfo,   &tblPassword, &tblRingRound, &tblRound,  &tblEnterFax,   &tblGor,
            &tblNs,     &tblZSrv,     &tblZakaz,     &tblFprint, &tblThreadFisc, &tblTpay,
            &tblReturn, &tblPay,      &tblAvans,     &tblAZakaz};
}

void TDMInfo::CloseAllTables() {
    for (Table* table : AllTables()) {
        table->Close();
    }
}

// Keeps going after a failed Open so that every table that can open does. Only the first
// StoreError is rethrown at the end. Any other exception type leaves at once, and later tables
// stay unopened.
void TDMInfo::OpenAllTables() {
    std::optional<StoreError> first;
    for (Table* table : AllTables()) {
        try {
            table->Open();
        } catch (const StoreError& error) {
            if (!first) {
                first = error;
            }
        }
    }
    if (first) {
        throw *first;
    }
}

// Returns 0 when no operator callback was supplied.
int TDMInfo::OperatorOnDuty() const {
    return counters_.operatorOnDuty ? counters_.operatorOnDuty() : 0;
}

// Opening happens under the lock, so an Open failure throws with no record started.
bool TDMInfo::AppendRecord(Table& table, const std::function<void(Table&)>& fill) {
    // The connection's lock spans the ready check and the post, so no other thread can slip a
    // record in between.
    auto lock = table.connection().Lock();
    if (!table.Active()) {
        table.Open();
    }
    // Any pending edit or insert leaves the table out of browse state; the caller learns this only
    // as false.
    if (table.State() != TableState::Browse) {
        return false;
    }
    table.Append();
    try {
        fill(table);
        table.Post();
    } catch (...) {
        // A record left pending would make every later write find the table not ready.
        table.Cancel();
        throw;
    }
    return true;
}

// Fills the INFO row from the call and the amounts the caller passes. Date and time come from the
// call start, not the clock.
bool TDMInfo::WriteCallRecord(const FinishedCall& call, int32_t ticket, int16_t operatorNumber,
                              Money advance, Money rest, Money tariff) {
    return AppendRecord(tblInfo, [&](Table& t) {
        t.FieldByName("NUMBER").SetInteger(call.boothNumber);
        t.FieldByName("OPERATOR").SetInteger(operatorNumber);
        t.FieldByName("DIAL_UP").SetString(call.dialled);
        t.FieldByName("TICKET").SetInteger(ticket);
        t.FieldByName("DURATION").SetString(MinutesSecondsText(call.durationSeconds));
        t.FieldByName("TARIF").SetString(MoneyFieldText(tariff));
        t.FieldByName("SUMMA").SetString(MoneyFieldText(call.charge));
        t.FieldByName("AVANS").SetInteger(advance);
        t.FieldByName("REST").SetString(MoneyFieldText(rest));
        t.FieldByName("_DATE").SetDate(DateOf(call.start));
        t.FieldByName("_TIME").SetTime(TimeOf(call.start));
    });
}

// Lets AppendFaxRecord draw the next number from the fax counter, unlike WriteFaxRecordNumbered.
bool TDMInfo::WriteFaxRecord(int32_t operatorNumber, int32_t durationSeconds, int32_t pageCount) {
    return AppendFaxRecord(std::nullopt, operatorNumber, durationSeconds, pageCount);
}

bool TDMInfo::WriteFaxRecordNumbered(int32_t number, int32_t operatorNumber,
                                     int32_t durationSeconds, int32_t pageCount) {
    return AppendFaxRecord(number, operatorNumber, durationSeconds, pageCount);
}

bool TDMInfo::AppendFaxRecord(std::optional<int32_t> given, int32_t operatorNumber,
                              int32_t durationSeconds, int32_t pageCount) {
    // The time and page price are read before AppendRecord takes the lock, matching the header's
    // rule that only the fax number is taken under it.
    const LocalDateTime now = clock_.Now();
    const int64_t price = counters_.faxPagePrice ? counters_.faxPagePrice() : 0;
    return AppendRecord(tblEnterFax, [&](Table& t) {
        // Multiplies in 64 bits and refuses sums outside int32 by throwing. For example, a price
        // of 1500 hundredths for 3 pages gives 4500. The throw reaches AppendRecord, which cancels
        // the pending record. Because the check comes before the number is taken, an out-of-range
        // sum also consumes no fax number.
        const int64_t sum = price * pageCount;
        if (sum < INT32_MIN || sum > INT32_MAX) {
            throw BadValueError("ENTERFAX: the fax sum is out of range");
        }
        // Taken only once the table is known to be ready, so a refused write costs no number.
        const int32_t number =
            given ? *given : (counters_.takeFaxNumber ? counters_.takeFaxNumber() : 0);
        t.FieldByName("NUMBER").SetInteger(number);
        t.FieldByName("OPERATOR").SetInteger(operatorNumber);
        t.FieldByName("DURATION").SetString(MinutesSecondsText(durationSeconds));
        t.FieldByName("SUMMA").SetString(MoneyFieldText(static_cast<Money>(sum)));
        t.FieldByName("PAGE_COUNT").SetInteger(pageCount);
        t.FieldByName("_DATE").SetDate(DateOf(now));
        t.FieldByName("_TIME").SetTime(TimeOf(now));
        t.FieldByName("FLAG").SetInteger(0);
    });
}

// MAX over an empty table yields one NULL row, which maps to -1. A stored fax number 0 therefore
// still differs from "none".
int32_t TDMInfo::HighestFaxNumber() {
    Connection& conn = tblEnterFax.connection();
    auto lock = conn.Lock();
    try {
        SQLite::Statement query(conn.Db(),
                                "SELECT MAX(NUMBER) FROM " + QuoteName(tblEnterFax.Def().name));
        if (!query.executeStep() || query.getColumn(0).isNull()) {
            return -1;
        }
        return query.getColumn(0).getInt();
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("ENTERFAX"), error);
    }
}

bool TDMInfo::HasFaxRecord(int32_t number) {
    Connection& conn = tblEnterFax.connection();
    auto lock = conn.Lock();
    try {
        // LIMIT 1 stops at the first hit; executeStep returning true means such a row exists.
        SQLite::Statement query(conn.Db(), "SELECT 1 FROM " + QuoteName(tblEnterFax.Def().name) +
                                               " WHERE NUMBER = ? LIMIT 1");
        query.bind(1, number);
        return query.executeStep();
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("ENTERFAX"), error);
    }
}

// Takes the connection lock itself instead of using AppendRecord, because it needs one transaction
// around the delete and every insert.
int32_t TDMInfo::RebuildRingRound(const std::filesystem::path& listFile) {
    // The file is read first: a list that cannot be read never costs the office its old list.
    auto numbers = ReadDialAroundList(listFile);
    if (!numbers || numbers->size() > kMaxDialAroundNumbers) {
        return 0;
    }
    // Sorting then unique removes repeats. For example, a file holding 5, 3, 5 becomes 3, 5 and
    // the method returns 2. An empty file that reads fine clears the list and returns 0.
    std::sort(numbers->begin(), numbers->end());
    numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
    Table& table = tblRingRound;
    Connection& conn = table.connection();
    auto lock = conn.Lock();
    if (!table.Active()) {
        table.Open();
    }
    // A table not in browse state returns 0 with the old rows and the table's open state
    // untouched.
    if (table.State() != TableState::Browse) {
        return 0;
    }
    try {
        // IMMEDIATE takes the write lock when the transaction begins, so the delete and the
        // inserts cannot be interleaved with another writer. Any throw before commit lets the
        // Transaction destructor roll back, restoring the old list.
        SQLite::Transaction transaction(conn.Db(), SQLite::TransactionBehavior::IMMEDIATE);
        conn.Db().exec("DELETE FROM " + QuoteName(table.Def().name));
        for (int32_t number : *numbers) {
            table.Append();
            try {
                table.FieldByName("NUMBER").SetInteger(number);
                table.FieldByName("BAD_ATTEMPT").SetInteger(0);
                table.FieldByName("GOOD_ATTEMPT").SetInteger(0);
                table.Post();
            } catch (...) {
                table.Cancel();
                throw;
            }
        }
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        // Every exit after the transaction starts closes the table, whether it commits or fails.
        table.Close();
        throw EngineError(conn.Where(table.Def().name), error);
    } catch (...) {
        table.Close();
        throw;
    }
    table.Close();
    return static_cast<int32_t>(numbers->size());
}

bool TDMInfo::WriteUnclaimedBalance(int32_t ticket, Money balance, Money advance,
                                    int16_t boothNumber) {
    // Reads the operator on duty and the current time, then delegates to the overload that records
    // a given operator and moment.
    return WriteUnclaimedBalance(ticket, balance, advance, boothNumber, OperatorOnDuty(),
                                 clock_.Now());
}

bool TDMInfo::WriteUnclaimedBalance(int32_t ticket, Money balance, Money advance,
                                    int16_t boothNumber, int operatorOnDuty,
                                    const LocalDateTime& now) {
    return AppendRecord(tblReturn, [&](Table& t) {
        t.FieldByName("_DATE").SetDate(DateOf(now));
        t.FieldByName("_TIME").SetTime(TimeOf(now));
        // The ticket is stored as decimal text in ATICKET, not as an integer.
        t.FieldByName("ATICKET").SetString(std::to_string(ticket));
        t.FieldByName("RET_SUMMA").SetString(MoneyFieldText(balance));
        t.FieldByName("AVANS").SetString(MoneyFieldText(advance));
        t.FieldByName("NUMBER").SetInteger(boothNumber);
        t.FieldByName("OPERATOR").SetInteger(operatorOnDuty);
        t.FieldByName("FLAG").SetInteger(0);
    });
}

bool TDMInfo::WritePaymentLine(const PaymentLine& line) {
    const LocalDateTime now = clock_.Now();
    // Operator and time are fixed before the lock is taken, like the other writers.
    const int operatorOnDuty = OperatorOnDuty();
    return AppendRecord(tblPay, [&](Table& t) {
        t.FieldByName("NTPAY").SetInteger(line.kind);
        t.FieldByName("NSEC").SetInteger(line.section);
        t.FieldByName("NTICKET").SetInteger(line.receipt);
        t.FieldByName("GOODS").SetString(line.goods);
        t.FieldByName("PRICE").SetInteger(line.price);
        t.FieldByName("QUANTITY").SetInteger(line.quantity);
        // The same sum is written twice, as an integer in SUMMI and as money text in SUMMA.
        t.FieldByName("SUMMI").SetInteger(line.sum);
        t.FieldByName("SUMMA").SetString(MoneyFieldText(line.sum));
        t.FieldByName("OPERATOR").SetInteger(operatorOnDuty);
        t.FieldByName("_DATE").SetDate(DateOf(now));
        t.FieldByName("_TIME").SetTime(TimeOf(now));
    });
}

bool TDMInfo::WriteAdvance(int32_t ticket, Money amount, int16_t flag) {
    // Same delegation as WriteUnclaimedBalance: the on-duty operator and the clock's time feed the
    // full overload.
    return WriteAdvance(ticket, amount, flag, OperatorOnDuty(), clock_.Now());
}

bool TDMInfo::WriteAdvance(int32_t ticket, Money amount, int16_t flag, int operatorOnDuty,
                           const LocalDateTime& now) {
    return AppendRecord(tblAvans, [&](Table& t) {
        t.FieldByName("OPERATOR").SetInteger(operatorOnDuty);
        t.FieldByName("TICKET").SetInteger(ticket);
        t.FieldByName("SUMMA").SetString(MoneyFieldText(amount));
        t.FieldByName("FLAG").SetInteger(flag);
        t.FieldByName("_DATE").SetDate(DateOf(now));
        t.FieldByName("_TIME").SetTime(TimeOf(now));
    });
}

}  // namespace miradel
