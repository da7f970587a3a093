#pragma once
// CsvExport: the rows of an export as a CSV file (csvwriter.h) in UTF-8 with a
// byte-order mark: a header row, then one row per document; numbers as decimal
// text, blank as an empty field, text as stored but guarded against being run as a
// formula (formulaguard.h). The facts go into the file PATH.search.txt beside it.

#include <QSaveFile>
#include <memory>

#include "host/transfer/csvwriter.h"
#include "host/transfer/exporttarget.h"

namespace host {

class CsvExport : public ExportTarget {
 public:
  explicit CsvExport(const QString& path);
  bool begin(const QStringList& header) override;
  bool write(const DocumentRecord& record) override;
  bool finish(const QList<ExportFact>& facts) override;
  Status lastError() const override { return error_; }

  static QString factsPath(const QString& path) { return path + QStringLiteral(".search.txt"); }
  // Writes the facts beside the file, then puts the file under its name; false with
  // the reason in *error, and neither file left.
  static bool commitWithFacts(QSaveFile* file, const QList<ExportFact>& facts, Status* error);

 private:
  bool fail();

  QSaveFile file_;
  std::unique_ptr<CsvWriter> writer_;
  QStringList row_;
  Status error_;
};

}  // namespace host
