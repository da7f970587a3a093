#pragma once
// Writes a search term report (host/tables/searchtermreport.h) to a file a review
// team hands on: what produced it (catalogue, user, time, the distinct documents
// found), then one row per query with its documents with hits and unique hits. The
// format follows the name: ".xlsx" (any case) is an XLSX workbook with the sheets
// "Search Terms" and "Report", anything else a CSV file (UTF-8, a query that a
// spreadsheet would run as a formula after an apostrophe). Nothing is left at path
// when the file cannot be written.

#include <QString>

#include "host/status.h"
#include "host/tables/searchtermreport.h"

namespace host {

bool writeSearchTermReport(const QString& path, const SearchTermReport& report, Status* error);

// The header of the rows, and the rows, as the file and the window show them.
QStringList searchTermHeader();
QList<QStringList> searchTermRows(const SearchTermReport& report);

}  // namespace host
