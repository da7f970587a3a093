#include "host/transfer/documentreader.h"

#include "host/tables/database.h"
#include "host/tables/tablefile.h"
#include "host/tables/tablelocation.h"

namespace host {

// The values of one detail table, key by key in ascending order: one statement walks
// the table's key index and serves every record in turn, so a run of keys costs one
// query rather than one per key. A key far ahead of where the walk stands (the next
// of a few hits in a large table) starts the walk again from that key.
class DocumentReader::DetailLookup {
 public:
  bool open(const DetailColumn& column, const QString& keyField, Status* error) {
    const TableLocation location = locateTable(column.table);
    if (!location.exists) {
      *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(location.displayName)};
      return false;
    }
    if (!db_.open(location.path, Database::Mode::ReadWrite, error)) return false;
    if (!TableFile::configure(db_, location.scratch, error)) return false;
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
    const QString keyColumn = quoteIdentifier(structure.fields[key].name);
    walk_ = Statement(db_, QStringLiteral("SELECT %1, %2 FROM records WHERE %1 >= ? ORDER BY %1, rowid")
                               .arg(keyColumn, quoteIdentifier(structure.fields[value].name)));
    if (!walk_.isValid()) {
      *error = db_.lastStatus();
      return false;
    }
    name_ = location.displayName;
    return true;
  }

  // The values of key. Keys come in ascending order (record order of a table keyed
  // by its first field); one that does not starts the walk again.
  bool values(qint64 key, QStringList* out, Status* error) {
    out->clear();
    if (started_ && key <= lastKey_) started_ = false;
    lastKey_ = key;
    int skipped = 0;
    while (!started_ || (hasRow_ && rowKey_ < key)) {
      if (!started_ || ++skipped > kStepsBeforeSeek) {
        walk_.reset();
        walk_.bind(1, key);
        started_ = true;
        skipped = 0;
      }
      if (!next(error)) return false;
    }
    while (hasRow_ && rowKey_ == key) {
      if (sqlite3_column_type(walk_.handle(), 1) != SQLITE_NULL) out->append(walk_.text(1));
      if (!next(error)) return false;
    }
    return true;
  }

  ~DetailLookup() {
    walk_ = Statement();
    Status ignored;
    if (db_.isOpen()) db_.exec(QStringLiteral("COMMIT"), &ignored);
  }

 private:
  static constexpr int kStepsBeforeSeek = 32;

  bool next(Status* error) {
    hasRow_ = walk_.step();
    if (hasRow_) {
      rowKey_ = walk_.integer(0);
      return true;
    }
    if (!walk_.done()) {
      *error = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db_.lastStatus().message())};
      return false;
    }
    return true;
  }

  Database db_;
  Statement walk_;
  QString name_;
  bool started_ = false;
  qint64 lastKey_ = 0;
  bool hasRow_ = false;
  qint64 rowKey_ = 0;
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
