#pragma once
// Writes the money journal's records on the call office database's main connection, inside
// the transaction the journal holds. A new row goes through the table's object on that
// connection, so it follows the writers' discipline (a table another writer holds is not
// ready, and the movement waits in money.pending); a table without one gets an object of its
// own on that connection for the write. An update is one parameterised statement over the rows its
// key selects. Every name is checked against the catalogue before it reaches SQL; no value ever
// becomes SQL text.
//
// Threads: the caller holds the main connection's lock.

#include "store/JournalRows.h"
#include "store/TDMInfo.h"

namespace miradel {

class JournalRecordWriter {
  public:
    explicit JournalRecordWriter(TDMInfo& dm) : dm_(dm) {}
    // Throws StoreError (BadValueError for a value that does not fit) when the record cannot
    // be written; the caller's transaction then writes nothing.
    void Write(const JournalRecord& record);

  private:
    void Insert(const TableDef& table, const JournalRecord& record);
    void Update(const TableDef& table, const JournalRecord& record);

    TDMInfo& dm_;
};

}  // namespace miradel
