#pragma once
// For tests of what Quennet does with records that an older version let in: writes
// into a table as it is, past the rule every write keeps today (host/store/
// recordrules.h, impossibleDate), on the session's store: straight into the folder's
// SQLite file, or by SQL on the server. The store's own change log sees the write,
// as it sees another program's.

#include <QString>
#include <QVariantList>

namespace host::testing {

// Adds a record to table: values by field position (null for blank, qint64, QString).
bool insertAsIs(const QString& table, const QVariantList& values, QString* error);
// Sets the date of the record of table whose ID is id. False with the reason in
// *error when the table cannot be reached or holds no such record.
bool storeDateAsIs(const QString& table, qint64 id, int month, int day, int year, QString* error);

}  // namespace host::testing
