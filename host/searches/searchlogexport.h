#pragma once
// The search log written out as a record of what was searched and found: a CSV file
// (UTF-8 with a byte-order mark, texts guarded against being run as a formula) or an
// XLSX workbook, by the file's name (.xlsx, else CSV).
//
// CSV: three rows of facts ("Catalogue", "Exported by", "Exported at" with the
// value beside it), a blank row, then a header row and one row per entry, newest
// first. XLSX: the sheet "Search Log" (header and entries) and the sheet "About"
// (the same facts). Nothing is at path until the whole file is written.

#include <QList>
#include <QString>

#include "host/searches/searchlog.h"
#include "host/status.h"

namespace host {

// The columns of a written log, in order.
QStringList searchLogColumns();
// One entry as the columns show it (the time as stored, in UTC).
QStringList searchLogRow(const SearchLogEntry& entry);

bool exportSearchLog(const QList<SearchLogEntry>& entries, const QString& path, Status* error);

}  // namespace host
