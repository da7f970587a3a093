/*
 * Turns a table that cannot be used into the end of the run. Part of a step can keep the failure
 * in a StepFailure; failStep then shows it, empties the hit table and sets the step to Done, which
 * stops runSearch's loop.
 */
#include "search/stepfailure.h"

#include "host/messages/messages.h"
#include "search/criteriaquery.h"

namespace search {

void failStep(SearchVars& vars, TableUse use, const QString& tableName, const QString& reason) {
  const QString verb = use == TableUse::Read    ? QStringLiteral("Read")
                       : use == TableUse::Write ? QStringLiteral("Write")
                                                : QStringLiteral("Copy");
  // The three texts are filled in by one arg call, so a percent sign and digit inside a table name
  // or reason is not taken for a placeholder.
  host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could Not %1\nTable: %2!\n%3").arg(verb, tableName, reason));
  // The result is ignored: the failure has been shown already, and the hit table may be the very
  // one that failed.
  emptyTable(kHitTable);
  vars.failed = true;
  vars.searchStep = step::Done;
}

void failStep(SearchVars& vars, const StepFailure& failure) {
  failStep(vars, failure.use, failure.table, failure.reason);
}

bool StepFailure::set(TableUse how, const QString& tableName, const QString& why) {
  if (failed()) return false;
  use = how;
  table = tableName;
  // A reason is never empty, or the failure would read as none.
  reason = why.isEmpty() ? QStringLiteral("The table refused without a reason") : why;
  return false;
}

// Both codes concern the values of the refused record; any other code counts as a failure of the
// table.
bool leavesRecordOut(const host::Status& refusal) {
  return refusal.code() == host::StatusCode::KeyViolation || refusal.code() == host::StatusCode::InvalidValue;
}

}  // namespace search
