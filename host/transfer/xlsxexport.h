#pragma once
// XlsxExport: the rows of an export as an XLSX workbook (xlsxworkbook.h): sheet
// "Documents" with the header row and one row per document (numbers as numbers,
// text as text, blank cells empty, detail values joined by "; "), and sheet
// "Search" with the facts, one a row: label, value.
//
// The rows are encoded on the caller's thread and written into the workbook in blocks
// on a thread of its own (xlsxwriterthread.h), so reading the catalogue and building
// the sheet overlap. A failure on that thread shows at the next write() or at finish().

#include "host/transfer/exporttarget.h"
#include "host/transfer/xlsxworkbook.h"
#include "host/transfer/xlsxwriterthread.h"

namespace host {

class XlsxExport : public ExportTarget {
 public:
  explicit XlsxExport(const QString& path) : path_(path) {}
  bool begin(const QStringList& header) override;
  bool write(const DocumentRecord& record) override;
  bool finish(const QList<ExportFact>& facts) override;
  Status lastError() const override { return error_; }

 private:
  static constexpr int kRowsPerBlock = 256;

  bool postRows();
  bool fail(const Status& error) {
    error_ = error;
    return false;
  }

  QString path_;
  // Declared before the thread: the thread ends (and lets go of the workbook) first.
  XlsxWorkbook book_;
  XlsxWriterThread writer_{&book_};
  XlsxRows rows_;
  Status error_;
};

}  // namespace host
