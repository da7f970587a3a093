#include "host/transfer/xlsxexport.h"

namespace host {

bool XlsxExport::begin(const QStringList& header) {
  if (!book_.open(path_) || !book_.addSheet(QStringLiteral("Documents"), true)) return fail();
  return book_.writeRow(header) || fail();
}

bool XlsxExport::write(const DocumentRecord& record) {
  row_ = record.fields;
  for (const QStringList& values : record.details) row_.append(joinedDetails(values));
  return book_.writeRow(row_) || fail();
}

bool XlsxExport::finish(const QList<ExportFact>& facts) {
  if (!book_.addSheet(QStringLiteral("Search"), false)) return fail();
  book_.setColumnWidth(0, 28);
  book_.setColumnWidth(1, 60);
  for (const ExportFact& fact : facts) {
    if (!book_.writeRow(QStringList{fact.label, fact.value})) return fail();
  }
  return book_.close() || fail();
}

}  // namespace host
