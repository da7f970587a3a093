#include "host/transfer/xlsxworkbook.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "host/transfer/writefailure.h"

namespace host {

XlsxWorkbook::~XlsxWorkbook() {
  if (!workbook_) return;
  // Dropped without close(): the library writes its file on close, so let it write
  // the temporary name and remove that.
  workbook_close(workbook_);
  QFile::remove(QFile::decodeName(temporary_));
}

bool XlsxWorkbook::fail(int code, const QString& what) {
  error_ = {StatusCode::Io,
            QStringLiteral("%1: %2").arg(what, writeFailureReason(QFile::decodeName(temporary_),
                                                                  QString::fromUtf8(lxw_strerror(lxw_error(code)))))};
  return false;
}

bool XlsxWorkbook::open(const QString& path) {
  error_ = {};
  path_ = QFileInfo(path).absoluteFilePath();
  // Written beside the target and renamed at the end, so a failed or cancelled
  // export leaves no half-written workbook under the user's name.
  temporary_ = QFile::encodeName(stagingPath(path_, stagingKind()));
  const QByteArray tmpdir = QFile::encodeName(QFileInfo(path_).absolutePath());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpdir.constData());
  options.use_zip64 = LXW_TRUE;
  workbook_ = workbook_new_opt(temporary_.constData(), &options);
  if (!workbook_) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot make a workbook at %1").arg(path_)};
    return false;
  }
  bold_ = workbook_add_format(workbook_);
  format_set_bold(bold_);
  return true;
}

bool XlsxWorkbook::addSheet(const QString& name, bool header) {
  // The library returns null for a name it does not accept, such as one already used in the
  // workbook.
  sheet_ = workbook_add_worksheet(workbook_, name.toUtf8().constData());
  if (!sheet_) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot add the sheet %1").arg(name)};
    return false;
  }
  headerRow_ = header;
  row_ = 0;
  if (header) worksheet_freeze_panes(sheet_, 1, 0);
  return true;
}

void XlsxWorkbook::setColumnWidth(int column, double width) {
  worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), width, nullptr);
}

bool XlsxWorkbook::writeRows(const XlsxRows& rows) {
  for (const XlsxRows::Cell& cell : rows.cells()) {
    // Cell rows count from the start of the block. After the header and one block of 256 rows,
    // row_ is 257, so cell.row 3 lands on index 260, which a spreadsheet shows as row 261.
    const lxw_row_t row = row_ + lxw_row_t(cell.row);
    lxw_format* format = headerRow_ && row == 0 ? bold_ : nullptr;
    const lxw_error result = cell.isText
                                 ? worksheet_write_string(sheet_, row, lxw_col_t(cell.column), rows.text(cell), format)
                                 : worksheet_write_number(sheet_, row, lxw_col_t(cell.column), cell.number, format);
    if (result != LXW_NO_ERROR)
      return fail(result, QStringLiteral("Row %1, column %2").arg(row + 1).arg(cell.column + 1));
  }
  // Advances by the block's row count and not by its cells, so a row with only blank cells still
  // takes its place.
  row_ += unsigned(rows.rowCount());
  return true;
}

bool XlsxWorkbook::writeRow(const QStringList& values) {
  XlsxRows row;
  for (int column = 0; column < values.size(); ++column) row.addText(column, values[column]);
  row.endRow();
  return writeRows(row);
}

bool XlsxWorkbook::close() {
  const lxw_error result = workbook_close(workbook_);
  workbook_ = nullptr;
  const QString temporary = QFile::decodeName(temporary_);
  if (result != LXW_NO_ERROR) {
    QFile::remove(temporary);
    return fail(result, QStringLiteral("Cannot write %1").arg(path_));
  }
  if (std::rename(temporary_.constData(), QFile::encodeName(path_).constData()) != 0) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot write %1: %2").arg(path_, writeFailureReason(path_, QString()))};
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace host
