/*
 * Turns document records into blocks of encoded rows and hands them to the writer thread, which
 * puts them into the workbook. begin() must come first, since it opens the book and starts the
 * thread; finish() sends the last block, then the facts sheet and the closing of the file as one
 * final job.
 */
#include "host/transfer/xlsxexport.h"

namespace host {

bool XlsxExport::begin(const QStringList& header) {
  if (!book_.open(path_) || !book_.addSheet(QStringLiteral("Documents"), true) || !book_.writeRow(header))
    return fail(book_.lastError());
  writer_.start();
  return true;
}

bool XlsxExport::write(const DocumentRecord& record) {
  int column = 0;
  for (const QVariant& value : record.fields) {
    switch (value.typeId()) {
      // Adds no cell, but the column still advances below, so later values stay under their
      // headers.
      case QMetaType::UnknownType:
        break;
      case QMetaType::LongLong:
      case QMetaType::Int:
      case QMetaType::Double:
        rows_.addNumber(column, value.toDouble());
        break;
      case QMetaType::QString:
        rows_.addText(column, *static_cast<const QString*>(value.constData()));
        break;
      default:
        rows_.addText(column, value.toString());
    }
    ++column;
  }
  for (const QStringList& values : record.details) rows_.addText(column++, joinedDetails(values));
  rows_.endRow();
  return rows_.rowCount() < kRowsPerBlock || postRows();
}

bool XlsxExport::postRows() {
  const bool posted = writer_.post([rows = std::move(rows_)](XlsxWorkbook& book) { return book.writeRows(rows); });
  // Needed after the move: moving leaves the plain int row count as it was, so the next block
  // would start at row 256.
  rows_ = XlsxRows();
  return posted || fail(writer_.lastError());
}

bool XlsxExport::finish(const QList<ExportFact>& facts) {
  if (!postRows()) return false;
  const bool posted = writer_.post([facts](XlsxWorkbook& book) {
    if (!book.addSheet(QStringLiteral("Search"), false)) return false;
    book.setColumnWidth(0, 28);
    book.setColumnWidth(1, 60);
    for (const ExportFact& fact : facts) {
      if (!book.writeRow(QStringList{fact.label, fact.value})) return false;
    }
    return book.close();
  });
  if (!posted || !writer_.finish()) return fail(writer_.lastError());
  return true;
}

}  // namespace host
