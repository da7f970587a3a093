#include "host/transfer/documentreader.h"

#include "host/tables/database.h"
#include "host/tables/tablefile.h"
#include "host/tables/tablelocation.h"

namespace host {

// The values of one detail table for one key, in the table's record order.
class DocumentReader::DetailLookup {
 public:
  bool open(const DetailColumn& column, const QString& keyField, Status* error) {
    const TableLocation location = locateTable(column.table);
    if (!location.exists) {
      *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(location.displayName)};
      return false;
    }
    if (!db_.open(location.path, Database::Mode::ReadWrite, error)) return false;
    TableFile::configure(db_, location.scratch);
    TableStructure structure;
    if (!TableFile::readStructure(db_, &structure, error)) return false;
    const int key = structure.fieldIndex(keyField);
    const int value = structure.fieldIndex(column.field);
    if (key < 0 || value < 0) {
      *error = {
          StatusCode::NotFound,
          QStringLiteral("Table %1 has no field %2").arg(location.displayName, key < 0 ? keyField : column.field)};
      return false;
    }
    // One snapshot for the whole run, and no read transaction per lookup.
    if (!db_.exec(QStringLiteral("BEGIN"), error)) return false;
    select_ = Statement(
        db_, QStringLiteral("SELECT %1 FROM records WHERE %2 = ? ORDER BY rowid")
                 .arg(quoteIdentifier(structure.fields[value].name), quoteIdentifier(structure.fields[key].name)));
    if (!select_.isValid()) {
      *error = db_.lastStatus();
      return false;
    }
    name_ = location.displayName;
    return true;
  }

  bool values(qint64 key, QStringList* out, Status* error) {
    out->clear();
    select_.reset();
    select_.bind(1, key);
    while (select_.step()) {
      if (sqlite3_column_type(select_.handle(), 0) != SQLITE_NULL) out->append(select_.text(0));
    }
    if (!select_.done()) {
      *error = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db_.lastStatus().message())};
      return false;
    }
    return true;
  }

  ~DetailLookup() {
    select_ = Statement();
    Status ignored;
    if (db_.isOpen()) db_.exec(QStringLiteral("COMMIT"), &ignored);
  }

 private:
  Database db_;
  Statement select_;
  QString name_;
};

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
  const QString keyField = main_.structure().fields.first().name;
  for (const DetailColumn& column : layout_.details) {
    auto lookup = std::make_unique<DetailLookup>();
    if (!lookup->open(column, keyField, &error_)) return false;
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
      if (!ok) {
        record.details[qsizetype(d)].clear();
      } else if (!details_[d]->values(key, &record.details[qsizetype(d)], &error_)) {
        failed = true;
        return false;
      }
    }
    return body(record);
  });
  if (!scanned && !failed) error_ = main_.lastError();
  return scanned && !failed;
}

}  // namespace host
