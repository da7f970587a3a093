#pragma once
// A set-wise fill of an empty private work table that builds the table's indexes
// after its rows: PostgreSQL writes 100 000 rows into a bare table and then builds
// the two indexes of a hit table in about 150 ms, where it takes 250 ms to keep them
// up row by row (as the folder store fills a new file and indexes it afterwards).
//
// The indexes are dropped, the rows written and the indexes made again from their
// own definitions, in one transaction (the caller's, when one is open), so a
// failure leaves the table as it was. Only a table nothing else holds open is
// filled so (LOCK ... NOWAIT: a scan of this process reads on another connection,
// and waiting for it would wait for ourselves); otherwise *used is false and nothing
// happened. The statement must not name a unique index (ON CONFLICT): it runs while
// there is none. rowsMeetChecks: every row comes from a table with the same length
// checks (a source of the same structure), so the checks are left off while the
// rows are written and put back NOT VALID: they hold for every row written later.

#include <QString>
#include <QVariantList>

#include "host/status.h"

namespace host::server {

class Connection;
struct ResolvedTable;

// Runs insertSql (numbered parameters, values bound) into the empty table target
// with its indexes built afterwards (and its checks put back after the rows when
// rowsMeetChecks). *used: it did (false: the caller fills the
// table the usual way). *rows: the rows written. False with the reason when the
// fill failed (the table as it was).
bool fillWithLateIndexes(Connection& db, const ResolvedTable& target, const QString& insertSql,
                         const QVariantList& values, bool rowsMeetChecks, bool* used, qint64* rows, Status* error);

}  // namespace host::server
