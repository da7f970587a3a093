#pragma once
// Importer: brings the rows of a CSV file or an XLSX workbook (importsource.h) into
// the catalogue as new documents. The first row names the columns (columnmap.h); each further row is one
// document with its detail values.
//
// The file is read twice. The first reading checks every row (importrow.h), and
// refuses a row whose ID is used already, by the catalogue or by an earlier row of
// the file; it notes the values that the lookup lists do not hold. A dry run stops
// there. The second reading writes, all or nothing: with the counter's record lock
// held, every table gets one write transaction, and only when every row is in are
// they committed; a failure on the way leaves the catalogue exactly as before. A
// file with a refused row imports nothing, unless only the good rows are wanted
// (skipBad). Rows without an ID take consecutive numbers from the counter's number
// on, or from above the highest ID of the catalogue or of the file when that is
// higher (so no number is taken twice), and the counter ends above the highest ID
// imported.
//
// run() returns true when the file was imported (a dry run: when it would be); the
// report (importreport.h) says what was found and done either way.

#include <QString>
#include <functional>

#include "host/transfer/cataloguelayout.h"
#include "host/transfer/importreport.h"
#include "host/transfer/importsource.h"
#include "host/transfer/importwords.h"

namespace host {

class Importer {
 public:
  // done and total in the same unit; false cancels (before anything is written).
  using Progress = std::function<bool(qint64 done, qint64 total)>;

  struct Options {
    QString mapFile;               // "" = match columns by their headers
    bool dryRun = false;           // check and report only
    bool skipBad = false;          // import the good rows, list the others
    bool addToLists = false;       // add unknown lookup values to their lists
    ImportSource::Options source;  // encoding, separator, sheet
    DateOrder dateOrder = DateOrder::MonthDay;
    ImportWords words;  // how messages name the choices
    Progress progress;
  };

  explicit Importer(CatalogueLayout layout) : layout_(std::move(layout)) {}

  bool run(const QString& path, const Options& options);
  const ImportReport& report() const { return report_; }

 private:
  class Run;

  CatalogueLayout layout_;
  ImportReport report_;
};

}  // namespace host
