/*
 * Passes each check to the store that currentStore() returns at that moment, so no verdicts are
 * kept here, and calls before and after a change of store may reach different stores.
 */
#include "host/tables/tablehealth.h"

#include "host/tables/internal/currentstore.h"

namespace host {

bool TableHealth::check(const QString& tableName, Status* why) { return currentStore().checkTable(tableName, why); }

void TableHealth::checkAhead(const QStringList& tableNames) { currentStore().checkTablesAhead(tableNames); }

bool TableHealth::checkAndReport(const QString& tableName, Status* why) {
  return currentStore().checkAndReportTable(tableName, why);
}

void TableHealth::checkInBackground(const QStringList& tableNames) {
  currentStore().checkTablesInBackground(tableNames);
}

void TableHealth::forget() { currentStore().forgetTableChecks(); }

}  // namespace host
