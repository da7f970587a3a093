#pragma once
// How a step of the search run fails when a table it needs cannot be used: the
// candidate, answer, hit or pass table cannot be opened, emptied, copied or written
// (a damaged file, a read-only folder, a full disk), or the main table or a detail
// table cannot be read. The step says so in a box titled "ERROR" ("Search Failed!"
// and the table engine's reason) and the run finds nothing: the hit table is emptied
// where it can be, and the run shows no count, since a count made from a step done
// in part would be wrong, and "No matching records" would read as an answer.
//
// A record that a work table refuses for its values alone (a second equal key, a
// value that does not fit) is left out, and the step goes on.

#include <QString>

#include "host/status.h"
#include "search/searchstate.h"

namespace search {

// Reports the failure, empties the hit table, sets vars.failed and ends the run.
void failStep(SearchVars& vars, const QString& reason);

// True when a refused post leaves out just that record; false when the table itself
// failed and the step cannot go on.
bool leavesRecordOut(const host::Status& refusal);

}  // namespace search
