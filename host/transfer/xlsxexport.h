#pragma once
// XlsxExport: the rows of an export as an XLSX workbook (xlsxworkbook.h): sheet
// "Documents" with the header row and one row per document (numbers as numbers,
// text as text, blank cells empty, detail values joined by "; "), and sheet
// "Search" with the facts, one a row: label, value.

#include "host/transfer/exporttarget.h"
#include "host/transfer/xlsxworkbook.h"

namespace host {

class XlsxExport : public ExportTarget {
 public:
  explicit XlsxExport(const QString& path) : path_(path) {}
  bool begin(const QStringList& header) override;
  bool write(const DocumentRecord& record) override;
  bool finish(const QList<ExportFact>& facts) override;
  Status lastError() const override { return error_; }

 private:
  bool fail() {
    error_ = book_.lastError();
    return false;
  }

  QString path_;
  XlsxWorkbook book_;
  QVariantList row_;
  Status error_;
};

}  // namespace host
