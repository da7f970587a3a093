#pragma once
// ImportReport: what an import found and did, for the terminal and the window: how
// the file was read (its encoding, its separator), the rows refused (the row a
// spreadsheet shows, column, reason), the values the lookup lists do not know, the
// numbers taken from the counter, and what was written. text() says it all in
// lines a user can act on.

#include <QList>
#include <QString>
#include <QStringList>

#include "host/transfer/importrow.h"

namespace host {

struct RefusedRow {
  qint64 line = 0;  // the row a spreadsheet shows it in, from 1 (the header's row)
  QList<RowProblem> problems;
};

// Values that a lookup list does not hold, in the order the file first gives them.
struct UnknownValues {
  QString list;  // "Manufacturers", "Keywords", "ItemType"
  QString table;
  QStringList values;
};

struct ImportReport {
  bool dryRun = false;
  bool skipBad = false;                                 // good rows are imported even when others are refused
  QString skipBadWords = QStringLiteral("--skip-bad");  // how the report names that choice
  QStringList notes;  // how the file was read, when a user should know it ("read as Windows-1252")
  QString fileError;  // the file could not be read or matched: nothing was imported
  QStringList header;
  qint64 rowsRead = 0;
  QList<RefusedRow> refused;
  QList<UnknownValues> unknown;
  bool listsExtended = false;  // the unknown values were added to their lists
  qint64 toImport = 0;         // good rows: imported, or to be imported on a dry run
  qint64 numbered = 0;         // of those, rows without an ID that take a number
  qint64 firstNumber = 0;      // the numbers they take, when numbered > 0
  qint64 counterBefore = 0;
  qint64 counterAfter = 0;
  bool written = false;  // the rows are in the catalogue
  QString failure;       // why nothing was written, when something failed on writing
  QString indexNote;     // the documents were written, but the search index could not take them in yet

  bool hasUnknownValues() const;
  // Every line of the report, ending with what happened.
  QString text() const;
  // "row 4, column 6 (Title): Title: 151 characters, at most 150 fit"
  QString problemText(const RefusedRow& row, const RowProblem& problem) const;
};

}  // namespace host
