/*
 * Sets up call records and report services for the report tests. InfoRow gives each field of a
 * call a default, so a test names only the fields it needs. AddInfo writes one InfoRow into the
 * INFO table, using the table's field names. ReportRig sets the shift's receipt numbers in its
 * config and holds the texts and directions. Services then builds ReportServices from those, so
 * tests change the rig's members before calling it.
 */
#pragma once
// A store with call records written as the booths write them (or with any field text), and
// the report services over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/OperatorLogSink.h"
#include "reports/ReportServices.h"
#include "state/AppConfigFields.h"
#include "store/StoreTestSupport.h"

namespace miradel::testing {

// With the defaults, each row adds 60 s and 1.50 and dials a number that starts with "8".
struct InfoRow {
    int booth = 1;
    int operatorNumber = 1;
    int ticket = 1;
    std::string dialled = "84951234567";
    std::string duration = "01:00";
    std::string tariff = "1.50";
    std::string charge = "1.50";
    std::string date = "5.3.2009";
    std::string time = "10:00:00";
    std::string rest = "0.00";
};

inline void AddInfo(TDMInfo& dm, const InfoRow& r) {
    // The assertion is fatal but sits in a void helper, so a failed append ends only AddInfo; the
    // test goes on to fail on its own checks.
    ASSERT_TRUE(dm.AppendRecord(dm.tblInfo, [&](Table& t) {
        t.FieldByName("NUMBER").SetInteger(r.booth);
        t.FieldByName("OPERATOR").SetInteger(r.operatorNumber);
        t.FieldByName("DIAL_UP").SetString(r.dialled);
        t.FieldByName("TICKET").SetInteger(r.ticket);
        t.FieldByName("DURATION").SetString(r.duration);
        t.FieldByName("TARIF").SetString(r.tariff);
        t.FieldByName("SUMMA").SetString(r.charge);
        // AVANS is the same for every row and cannot be set from InfoRow.
        t.FieldByName("AVANS").SetInteger(1000);
        t.FieldByName("REST").SetString(r.rest);
        t.FieldByName("_DATE").SetString(r.date);
        t.FieldByName("_TIME").SetString(r.time);
    }));
}

// The reports' services over a store of its own folder, read on a connection of their own.
class ReportRig {
  public:
    ReportRig() {
        config.Modify([](AppConfigData& d) {
            // With the shift starting at receipt 10 and the next booth receipt at 21, tickets 10
            // and 11 fall in the shift and ticket 30 does not.
            d.Set(appcfg::kShiftStartReceipt, 10);
            d.Set(appcfg::kNextBoothReceipt, 21);
            d.Set(appcfg::kLastCollectedReceipt, 9);
        });
        summaryTexts.lines = {"HEAD1", "----", "Оператор %s"};
    }

    // The reader lambda captures this, so the rig has to outlive the ReportServices it returns.
    ReportServices Services() {
        return ReportServices{
            store.clock,
            config,
            log,
            [this](const CallQuery& query) {
                // Each query opens its own read-only connection to the store's folder, apart from
                // the connection that AddInfo writes through.
                Connection reader(store.dir.path(), Alias::APPD, OpenMode::ReadOnly);
                return ReadCallRecords(reader, query);
            },
            receiptTexts,
            summaryTexts,
            directions,
            reportTexts,
            nullptr,
            PrinterEncoding::kCp1251,
            nullptr,
            {},
            {},
        };
    }

    StoreFixture store;
    AppConfig config{AppConfigData::Defaults()};
    RecordingOperatorLog log;
    ReceiptTexts receiptTexts;
    SummaryTexts summaryTexts;
    std::vector<ReportDirection> directions;
    ReportTexts reportTexts;
};

}  // namespace miradel::testing
