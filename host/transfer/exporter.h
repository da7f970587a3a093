#pragma once
// Exporter: writes the documents of a view of the catalogue (the whole main table,
// or the records a filter lets through, such as a search's hits) to a CSV or XLSX
// file, or a DAT load file (datexport.h): every field of the main table in its order, then one column per detail table
// (cataloguelayout.h), and beside the rows the facts of what produced them
// (exportfacts.h). Records are read and written one at a time.
//
// A progress function, when given, hears (done, total) every few hundred rows and
// at the end; returning false cancels the export. A cancelled or failed export
// leaves no file and replaces none (exporttarget.h). False returns keep the reason
// in lastError(); cancelled() tells a cancel from a failure. A workbook that an
// export killed part-way left beside the same file is removed first (staging.h), and
// notes() says so.

#include <QString>
#include <QStringList>
#include <functional>

#include "host/status.h"
#include "host/tables/tcursor.h"
#include "host/transfer/cataloguelayout.h"

namespace host {

// Which records of the main table a view holds.
struct ExportSelection {
  GenFilter filter;         // empty: every record
  bool fromSearch = false;  // the records are a search's hits
  bool nothing = false;     // no record at all (a search that found none)
  // The Find Anywhere query that found the records, run by this process: the facts
  // name it in place of the last search recorded.
  QString query;

  // The records whose key the table hitTable (field "ID") holds, as the record form
  // narrows its view after a search. False when that table cannot be read.
  static bool fromHitTable(const QString& hitTable, ExportSelection* selection, Status* error);
};

class Exporter {
 public:
  enum class Format { Csv, Xlsx, Dat };
  using Progress = std::function<bool(qint64 done, qint64 total)>;

  explicit Exporter(CatalogueLayout layout) : layout_(std::move(layout)) {}

  bool run(const QString& path, Format format, const ExportSelection& selection, const Progress& progress = {});

  qint64 written() const { return written_; }
  bool cancelled() const { return cancelled_; }
  // What the last run() did with the staging of earlier exports, a line each.
  const QStringList& notes() const { return notes_; }
  Status lastError() const { return error_; }

  // The format a file name asks for: ".xlsx" (any case) is XLSX, ".dat" DAT,
  // anything else CSV.
  static Format formatOf(const QString& path);

 private:
  CatalogueLayout layout_;
  qint64 written_ = 0;
  bool cancelled_ = false;
  QStringList notes_;
  Status error_;
};

}  // namespace host
