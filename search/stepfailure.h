#pragma once
// How a step of the search run fails when a table it needs cannot be used: the
// candidate, answer, hit or pass table cannot be opened, emptied, copied or written
// (a damaged file, a read-only folder, a full disk), or the main table or a detail
// table cannot be read. The step says so in a box titled "ERROR" that names the
// table and gives the table engine's reason ("Could Not Read\nTable: NAME!\nREASON",
// or "Write", or "Copy"), and the run finds nothing: the hit table is emptied where
// it can be, and the run shows no count, since a count made from a step done in part
// would be wrong, and "No matching records" would read as an answer.
//
// A record that a work table refuses for its values alone (a second equal key, a
// value that does not fit) is left out, and the step goes on.

#include <QString>

#include "host/status.h"
#include "search/searchstate.h"

namespace search {

enum class TableUse { Read, Write, Copy };

// What went wrong, kept by a part of a step until the step can report it.
struct StepFailure {
  TableUse use = TableUse::Read;
  QString table;
  QString reason;  // empty while nothing failed

  bool failed() const { return !reason.isEmpty(); }
  // Keeps the first failure only; returns false, so a caller can end with it.
  bool set(TableUse how, const QString& tableName, const QString& why);
};

// Reports the failure, empties the hit table, sets vars.failed and ends the run.
void failStep(SearchVars& vars, TableUse use, const QString& tableName, const QString& reason);
void failStep(SearchVars& vars, const StepFailure& failure);

// True when a refused post leaves out just that record; false when the table itself
// failed and the step cannot go on.
bool leavesRecordOut(const host::Status& refusal);

}  // namespace search
