#pragma once
// For tests of what Quennet does with a record that an older version let in: writes
// a document's date into a table as it is, past the rule every write keeps today
// (host/store/recordrules.h, impossibleDate), on the session's store: straight into
// the folder's SQLite file, or by SQL on the server.

#include <QString>

namespace host::testing {

// Sets the date of the record of table whose ID is id. False with the reason in
// *error when the table cannot be reached or holds no such record.
bool storeDateAsIs(const QString& table, qint64 id, int month, int day, int year, QString* error);

}  // namespace host::testing
