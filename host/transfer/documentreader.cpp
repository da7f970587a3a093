/*
 * Joins each record of the main table with its values from the detail tables. open() sets the
 * filter on the main cursor and opens one lookup per detail column, and scan() then fills a single
 * record again and again and hands it to the body. The body must copy what it wants to keep, since
 * the next record overwrites it.
 */
#include "host/transfer/documentreader.h"

#include "host/tables/internal/currentstore.h"

namespace host {

DocumentReader::DocumentReader(CatalogueLayout layout) : layout_(std::move(layout)) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::open(const GenFilter& filter) {
  error_ = {};
  details_.clear();
  if (!main_.open(layout_.mainTable) || !main_.setGenFilter(filter)) {
    error_ = main_.lastError();
    return false;
  }
  if (main_.structure().fields.isEmpty()) {
    error_ = {StatusCode::NotFound, QStringLiteral("Table %1 has no fields").arg(layout_.mainTable)};
    return false;
  }
  // The main table's first field is the key, and each detail table is looked up by a field of the
  // same name.
  const QString keyField = main_.structure().fields.first().name;
  for (const DetailColumn& column : layout_.details) {
    std::unique_ptr<StoreDetailLookup> lookup = currentStore().detailLookup();
    if (!lookup->open(column.table, keyField, column.field, &error_)) return false;
    details_.push_back(std::move(lookup));
  }
  return true;
}

QStringList DocumentReader::header() const {
  QStringList names;
  for (const FieldDef& field : main_.structure().fields) names << field.name;
  for (const DetailColumn& column : layout_.details) names << column.header;
  return names;
}

bool DocumentReader::scan(const std::function<bool(const DocumentRecord&)>& body) {
  DocumentRecord record;
  const int fieldCount = int(main_.structure().fields.size());
  record.details.resize(qsizetype(details_.size()));
  bool failed = false;
  const bool scanned = main_.scan([&] {
    record.fields.clear();
    for (int i = 1; i <= fieldCount; ++i) record.fields << main_.fieldValue(i);
    bool ok = false;
    const qint64 key = record.fields.first().toLongLong(&ok);
    for (size_t d = 0; d < details_.size(); ++d) {
      // A key that is null or not a number has no details; the lists are cleared so that the
      // previous record's values do not remain.
      if (!ok) {
        record.details[qsizetype(d)].clear();
      } else if (!details_[d]->values(key, &record.details[qsizetype(d)], &error_)) {
        failed = true;
        return false;
      }
    }
    return body(record);
  });
  // When a detail lookup failed, error_ already holds its reason and must not be replaced by the
  // cursor's.
  if (!scanned && !failed) error_ = main_.lastError();
  return scanned && !failed;
}

}  // namespace host
