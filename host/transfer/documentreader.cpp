#include "host/transfer/documentreader.h"

#include "host/tables/internal/currentstore.h"
#include "host/tables/namelist.h"

namespace host {

DocumentReader::DocumentReader(CatalogueLayout layout) : layout_(std::move(layout)) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::open(const GenFilter& filter) {
  error_ = {};
  details_.clear();
  names_.clear();
  outputColumns_ = 0;
  if (!main_.open(layout_.mainTable) || !main_.setGenFilter(filter)) {
    error_ = main_.lastError();
    return false;
  }
  if (main_.structure().fields.isEmpty()) {
    error_ = {StatusCode::NotFound, QStringLiteral("Table %1 has no fields").arg(layout_.mainTable)};
    return false;
  }
  const QString keyField = main_.structure().fields.first().name;
  for (const DetailColumn& column : layout_.details) {
    std::unique_ptr<StoreDetailLookup> lookup = currentStore().detailLookup();
    if (!lookup->open(column.table, keyField, column.field, &error_)) return false;
    details_.push_back(std::move(lookup));
    QHash<QString, QString> names;
    if (!column.namesHeader.isEmpty() && column.lookup.isSet() &&
        !readNameList(column.lookup.table, column.lookup.field, column.namesField, &names, &error_))
      return false;
    names_.push_back(std::move(names));
    outputColumns_ += column.namesHeader.isEmpty() ? 1 : 2;
  }
  return true;
}

QStringList DocumentReader::header() const {
  QStringList names;
  for (const FieldDef& field : main_.structure().fields) names << field.name;
  for (const DetailColumn& column : layout_.details) {
    names << column.header;
    if (!column.namesHeader.isEmpty()) names << column.namesHeader;
  }
  return names;
}

bool DocumentReader::scan(const std::function<bool(const DocumentRecord&)>& body) {
  DocumentRecord record;
  const int fieldCount = int(main_.structure().fields.size());
  record.details.resize(outputColumns_);
  bool failed = false;
  const bool scanned = main_.scan([&] {
    record.fields.clear();
    for (int i = 1; i <= fieldCount; ++i) record.fields << main_.fieldValue(i);
    bool ok = false;
    const qint64 key = record.fields.first().toLongLong(&ok);
    qsizetype out = 0;
    for (size_t d = 0; d < details_.size(); ++d) {
      QStringList& values = record.details[out++];
      if (!ok) {
        values.clear();
      } else if (!details_[d]->values(key, &values, &error_)) {
        failed = true;
        return false;
      }
      if (layout_.details[qsizetype(d)].namesHeader.isEmpty()) continue;
      // A value the list has no name for stands as itself, so the names pair up.
      QStringList& names = record.details[out++];
      names.clear();
      for (const QString& value : values) names << nameOrValue(value, names_[d]);
    }
    return body(record);
  });
  if (!scanned && !failed) error_ = main_.lastError();
  return scanned && !failed;
}

}  // namespace host
