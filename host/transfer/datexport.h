#pragma once
// DatExport: the rows of an export as a DAT load file, as litigation-support programs
// read one, in UTF-8 with a byte-order mark: each value enclosed in þ (U+00FE), values
// separated by the byte 0x14, a line break inside a value written as ® (U+00AE),
// every record ended by CR LF. The header row names the fields; first come BEGDOC and
// ENDDOC, the document's control number made from its ID ("DOC000123"), then every
// field and detail column of the CSV export, a detail's values joined by ";". Values
// are written as stored. A value holding þ or the byte 0x14, which the file cannot
// tell from its own marks, is refused with the document's ID. The facts go into
// PATH.search.txt beside it, as the CSV export writes them.

#include <QSaveFile>

#include "host/transfer/exporttarget.h"

namespace host {

class DatExport : public ExportTarget {
 public:
  explicit DatExport(const QString& path) : file_(path) {}
  bool begin(const QStringList& header) override;
  bool write(const DocumentRecord& record) override;
  bool finish(const QList<ExportFact>& facts) override;
  Status lastError() const override { return error_; }

  // The control number of the document of that ID: "DOC" and at least six digits.
  static QString controlNumber(qint64 id);

 private:
  bool fail();
  bool writeRecord(const QStringList& values);

  QSaveFile file_;
  QStringList row_;
  Status error_;
};

}  // namespace host
