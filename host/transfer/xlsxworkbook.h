#pragma once
// XlsxWorkbook: a spreadsheet file in the XLSX format, written through libxlsxwriter
// one row after the other (its constant-memory mode, so a sheet of a million rows
// needs little memory). Text is stored as text, never read as a formula; numbers as
// numbers; a blank value leaves its cell empty.
//
// Nothing is at path until close() succeeds; it is written beside path under a
// staging name (stagingKind(), staging.h) till then. A workbook dropped without
// close() leaves no file. Every false return keeps its reason in lastError().

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/transfer/staging.h"
#include "host/transfer/xlsxrows.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace host {

class XlsxWorkbook {
 public:
  XlsxWorkbook() = default;
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // The file a workbook is written as before close() puts it at its path.
  static StagingKind stagingKind() { return {QStringLiteral("part"), QString(), false}; }

  bool open(const QString& path);
  // Adds a sheet and makes it the one rows go to; its first row is the header row
  // (bold, stays in view while scrolling) when header is true.
  bool addSheet(const QString& name, bool header);
  // Writes the rows of the block as the next rows of the current sheet.
  bool writeRows(const XlsxRows& rows);
  // Writes the next row of the current sheet, all text ("" leaves a cell empty).
  bool writeRow(const QStringList& values);
  // Widens a column of the current sheet (characters).
  void setColumnWidth(int column, double width);
  // Writes the file; false (and no file) when it cannot be written.
  bool close();

  Status lastError() const { return error_; }

 private:
  bool fail(int code, const QString& what);

  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* bold_ = nullptr;
  QString path_;
  QByteArray temporary_;
  bool headerRow_ = false;
  unsigned row_ = 0;
  Status error_;
};

}  // namespace host
