#pragma once
// The money ledger as the booths, the cash desk and the services see it. During an engine
// operation that moves money they stage the rows it writes and note its movements; what must
// wait for them (a receipt, a fiscal document) is handed over to run once they are durable.
// At the end of the operation the office commits them together with its money state, in one
// transaction (or, while the database refuses, in money.pending), and only then acknowledges.
//
// Threads: the engine thread only.

#include <functional>

#include "common/JournalRecord.h"
#include "common/MoneyRecords.h"

namespace miradel {

class LedgerPort : public MoneyMoveSink {
  public:
    // Stages a row with the movement under way. A record that does not fit the store's
    // catalogue (no such table, a field it lacks, a value not of the field's type) is refused:
    // false, nothing staged, and the refusal reported to the operator log; it never reaches
    // the database or money.pending, where it would hold up every movement after it.
    virtual bool Stage(JournalRecord record) = 0;
    // Note(const MoneyMove&), from MoneyMoveSink: a movement of the operation under way.

    // Runs `action` once what is staged now is durable (at once when nothing is staged or
    // waiting).
    virtual void AfterDurable(std::function<void()> action) = 0;
    // Runs `action` once what is staged now is in the database itself, not only in
    // money.pending: a fiscal document is printed only once its row can record that it
    // printed.
    virtual void AfterCommitted(std::function<void()> action) = 0;
};

}  // namespace miradel
