#include "host/forms/recordlistmodel.h"

#include <algorithm>

#include "host/forms/tableframemodel.h"
#include "host/session.h"
#include "host/tables/namelist.h"

namespace host {

namespace {

// A cell has the height of one line, so line breaks become spaces here; the tooltip shows the text
// with its breaks.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

}  // namespace

RecordListModel::RecordListModel(MasterView* view, QList<RecordListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), view_(view), columns_(std::move(columns)) {}

RecordListModel::~RecordListModel() = default;

// Returns false so that callers can write "return fail(...)". The const_cast is needed because
// const read methods report failures too, while emitting the signal needs a non-const object. The
// status stays in error_ until reset or a successful sort clears it.
bool RecordListModel::fail(const Status& status) const {
  error_ = status;
  emit const_cast<RecordListModel*>(this)->failed(status.message());
  return false;
}

bool RecordListModel::open() {
  open_ = false;
  if (!view_ || !view_->isOpen()) {
    return fail(Status(StatusCode::WrongMode, QStringLiteral("The form shows no table to list")));
  }
  if (!main_.open(view_->tableName())) return fail(main_.lastError());
  const TableStructure& structure = main_.structure();
  keyField_ = structure.fields.value(0).name;
  details_.clear();
  names_.clear();
  for (const RecordListColumn& column : columns_) {
    QHash<QString, QString> names;
    Status namesError;
    if (!column.namesTable.isEmpty() &&
        !readNameList(column.namesTable, column.namesValueField, column.namesField, &names, &namesError))
      return fail(namesError);
    names_.push_back(std::move(names));
    std::unique_ptr<tCursor> detail;
    if (!column.detailTable.isEmpty()) {
      detail = std::make_unique<tCursor>();
      if (!detail->open(column.detailTable)) return fail(detail->lastError());
    }
    const TableStructure& fields = detail ? detail->structure() : structure;
    for (const QString& field : column.fields + column.sortFields) {
      if (fields.fieldIndex(field) < 0) {
        return fail(
            Status(StatusCode::NotFound,
                   QStringLiteral("%1 has no field %2").arg(detail ? column.detailTable : view_->tableName(), field)));
      }
    }
    details_.push_back(std::move(detail));
  }
  sortColumn_ = -1;
  for (int column = 0; column < columns_.size() && sortColumn_ < 0; ++column) {
    if (isViewOrder(column)) sortColumn_ = column;
  }
  order_ = Qt::AscendingOrder;
  open_ = true;
  reset(view_->filter());
  return error_.isOk();
}

// True when rows can be read by position, without a key list. An index out of range, such as -1,
// counts as the view's order. Otherwise the column must belong to the master and be ordered by the
// key field alone; a column that shows the key but sorts by another field does not qualify.
bool RecordListModel::isViewOrder(int column) const {
  if (column < 0 || column >= columns_.size()) return true;
  const RecordListColumn& design = columns_[column];
  const QStringList order = design.sortFields.isEmpty() ? design.fields : design.sortFields;
  return design.detailTable.isEmpty() && order.size() == 1 &&
         order.first().compare(keyField_, Qt::CaseInsensitive) == 0;
}

// Drops everything read and takes filter, count and order again, between beginResetModel and
// endResetModel so that attached views discard their indexes. Each step runs only if the ones
// before it succeeded; a failed filter or count leaves the error set.
void RecordListModel::reset(const GenFilter& filter) {
  beginResetModel();
  error_ = {};
  cache_.clear();
  keys_.clear();
  count_ = 0;
  // The cursor's own filter is compared as well, since filter_ alone does not tell what a newly
  // opened cursor carries.
  if (filter != filter_ || main_.genFilter() != filter) {
    if (main_.setGenFilter(filter)) {
      filter_ = filter;
    } else {
      fail(main_.lastError());
    }
  }
  if (error_.isOk()) {
    count_ = main_.nRecords();
    if (!main_.lastError().isOk()) fail(main_.lastError());
  }
  if (error_.isOk() && !isViewOrder(sortColumn_) && !readOrder(sortColumn_, &keys_)) {
    // The list stays in the view's order rather than showing nothing.
    sortColumn_ = -1;
    order_ = Qt::AscendingOrder;
  }
  endResetModel();
}

// Fills keys with the ascending order of a column that is not in view order; descending is done by
// reading the list from its end. Example for a detail column: with visible 1, 2, 3, 4 and grouped
// 3, 9, 1, key 9 is dropped because the view does not show it, 2 and 4 come first for want of
// details, and the result is 2, 4, 3, 1.
bool RecordListModel::readOrder(int column, std::vector<qint64>* keys) {
  const RecordListColumn& design = columns_[column];
  const QStringList order = design.sortFields.isEmpty() ? design.fields : design.sortFields;
  tCursor* detail = details_[size_t(column)].get();
  if (!detail) {
    if (!main_.orderedKeys(order, keys)) return fail(main_.lastError());
    return true;
  }
  // The keys that have detail records, in the order of their joined values, kept
  // when the view shows them; the view's records without any come first, as blanks do.
  std::vector<qint64> visible;
  std::vector<qint64> grouped;
  if (!main_.orderedKeys({}, &visible)) return fail(main_.lastError());
  if (!detail->orderedGroupKeys(order.first(), kDetailSeparator, &grouped)) return fail(detail->lastError());
  std::vector<qint64> withDetails;
  withDetails.reserve(grouped.size());
  for (qint64 key : grouped) {
    // The binary search needs visible in ascending key order, which the empty field list passed to
    // orderedKeys has to give.
    if (std::binary_search(visible.begin(), visible.end(), key)) withDetails.push_back(key);
  }
  // A sorted copy is made for searching, because withDetails must keep the order of the joined
  // values for the final insert.
  std::vector<qint64> sortedWith = withDetails;
  std::sort(sortedWith.begin(), sortedWith.end());
  keys->clear();
  keys->reserve(visible.size());
  for (qint64 key : visible) {
    if (!std::binary_search(sortedWith.begin(), sortedWith.end(), key)) keys->push_back(key);
  }
  keys->insert(keys->end(), withDetails.begin(), withDetails.end());
  return true;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The count is 64 bits wide but Qt numbers rows with int, so larger counts are capped.
  return int(std::min<qint64>(count_, std::numeric_limits<int>::max()));
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size()) {
    return columns_[section].header;
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const Row* row = rowAt(index.row());
  if (!row) return {};
  const QString text = row->texts.value(index.column());
  return role == Qt::DisplayRole ? oneLine(text) : text;
}

// Returns the cached row, reading its block first if needed; row 70 is block 2, offset 6. The
// pointer leads into the cache, so use it before the next call, which may evict or move blocks. A
// null result means the row is out of range or could not be read.
const RecordListModel::Row* RecordListModel::rowAt(int row) const {
  if (!open_ || row < 0 || row >= count_) return nullptr;
  const int block = row / kBlockRows;
  auto found = cache_.find(block);
  if (found == cache_.end()) {
    if (cache_.size() >= kCachedBlocks) {
      // When the cache is full the block with the smallest used stamp goes, which is the one
      // untouched for longest.
      auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                     [](const Block& a, const Block& b) { return a.used < b.used; });
      cache_.erase(oldest);
    }
    Block read;
    // A block that failed is not put in the cache, so the next request for it reads again.
    if (!readBlock(block, &read)) return nullptr;
    found = cache_.insert(block, std::move(read));
  }
  found->used = ++clock_;
  const int offset = row % kBlockRows;
  return offset < found->rows.size() ? &found->rows[offset] : nullptr;
}

// Reads one block in the current order; the last block may be short. With 100 records, block 3
// starts at row 96 and has 4 rows: ascending it begins at position 97 and steps forward,
// descending at position 4 and steps back to 1.
bool RecordListModel::readBlock(int block, Block* out) const {
  const qint64 first = qint64(block) * kBlockRows;
  const int rows = int(std::min<qint64>(kBlockRows, count_ - first));
  out->rows.resize(rows);
  const bool descending = order_ == Qt::DescendingOrder;
  if (isViewOrder(sortColumn_)) {
    // Positions of the view, walked forwards or backwards from the block's first row.
    qint64 position = descending ? count_ - first : first + 1;
    if (!main_.moveToRecord(position)) return fail(main_.lastError());
    for (int i = 0; i < rows; ++i) {
      if (i > 0 && !(descending ? main_.priorRecord() : main_.nextRecord())) return fail(main_.lastError());
      readMasterColumns(&out->rows[i]);
    }
  } else {
    for (int i = 0; i < rows; ++i) {
      const qint64 row = first + i;
      const qint64 key = keys_[size_t(descending ? qint64(keys_.size()) - 1 - row : row)];
      Row& target = out->rows[i];
      // The key list is a snapshot, so each record is looked up by key and may be missing by now.
      if (main_.locate(1, key)) {
        readMasterColumns(&target);
      } else {
        // Gone since the order was read (another user deleted it): its key stays.
        target.key = key;
        target.texts = QStringList(columns_.size());
      }
    }
  }
  return readDetailColumns(&out->rows);
}

void RecordListModel::readMasterColumns(Row* row) const {
  row->key = main_.fieldValue(1).toLongLong();
  row->texts = QStringList(columns_.size());
  for (int column = 0; column < columns_.size(); ++column) {
    const RecordListColumn& design = columns_[column];
    if (!design.detailTable.isEmpty()) continue;
    QStringList parts;
    bool any = false;
    for (const QString& field : design.fields) {
      // A part of a joined value (a date) that is 0 was not given: blank, as the form shows it.
      const QString text = displayText(main_.fieldValue(field));
      parts << (design.fields.size() > 1 && text == QLatin1String("0") ? QString() : text);
      any = any || !parts.last().isEmpty();
    }
    if (any) row->texts[column] = parts.join(design.separator);
  }
}

bool RecordListModel::readDetailColumns(QVector<Row>* rows) const {
  for (int column = 0; column < columns_.size(); ++column) {
    tCursor* detail = details_[size_t(column)].get();
    if (!detail) continue;
    const QString& field = columns_[column].fields.first();
    for (Row& row : *rows) {
      if (row.key == 0) continue;
      QStringList values;
      bool found = detail->locate(1, row.key);
      while (found) {
        const QString value = displayText(detail->fieldValue(field));
        if (!value.isEmpty())
          values << (names_[size_t(column)].isEmpty() ? value : nameOrValue(value, names_[size_t(column)]));
        found = detail->locateNext(1, row.key);
      }
      if (detail->lastError().code() != StatusCode::NotFound) return fail(detail->lastError());
      row.texts[column] = values.join(kDetailSeparator);
    }
  }
  return true;
}

void RecordListModel::sort(int column, Qt::SortOrder order) {
  if (!open_ || column < 0 || column >= columns_.size()) return;
  if (column == sortColumn_ && order == order_) return;
  // The new order is read into a local list first, so a failure returns with the old order, keys
  // and cached rows untouched.
  std::vector<qint64> keys;
  if (!isViewOrder(column) && !readOrder(column, &keys)) return;
  beginResetModel();
  error_ = {};
  sortColumn_ = column;
  order_ = order;
  keys_ = std::move(keys);
  cache_.clear();
  endResetModel();
}

qint64 RecordListModel::keyAt(int row) const {
  const Row* read = rowAt(row);
  return read ? read->key : 0;
}

// Inverse of keyAt. In view order the cursor finds the record and its position, counted from 1,
// becomes a row: of 10 records, position 3 is row 2 ascending and row 7 descending. In any other
// order the key list is searched from the start, which takes time in proportion to its length.
int RecordListModel::rowOfKey(qint64 key) {
  if (!open_) return -1;
  const bool descending = order_ == Qt::DescendingOrder;
  if (isViewOrder(sortColumn_)) {
    if (!main_.locate(1, key)) return -1;
    const qint64 position = main_.recNo();
    if (position < 1) return -1;
    return int(descending ? count_ - position : position - 1);
  }
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return -1;
  const qint64 index = found - keys_.begin();
  return int(descending ? qint64(keys_.size()) - 1 - index : index);
}

// In view order this is arithmetic alone: row 0 of 10 records is position 1 ascending and 10
// descending. Otherwise the row's key is located again, since its position in the view differs
// from its row here.
qint64 RecordListModel::viewPosition(int row) {
  if (!open_ || row < 0 || row >= count_) return 0;
  if (isViewOrder(sortColumn_)) return order_ == Qt::DescendingOrder ? count_ - row : row + 1;
  const qint64 key = keyAt(row);
  if (key == 0 || !main_.locate(1, key)) return 0;
  return main_.recNo();
}

// Compares only filter and count. A change of values that leaves both alone is not noticed here
// and has to come through reread.
bool RecordListModel::follow() {
  if (!open_ || !view_) return false;
  const GenFilter filter = view_->filter();
  if (filter == filter_ && view_->count() == count_) return false;
  reset(filter);
  return true;
}

// A change in the table that the list is sorted by can move rows, so the order is read again with
// a full reset. Any other change only empties the cache, which keeps the rows in place. Names are
// compared in canonical form, so different spellings of one table match.
void RecordListModel::reread(const QString& tableName) {
  if (!open_ || count_ == 0) return;
  const QString changed = Session::canonicalTableName(tableName);
  if (sortColumn_ >= 0 && !isViewOrder(sortColumn_)) {
    const RecordListColumn& design = columns_[sortColumn_];
    const QString sorted = design.detailTable.isEmpty() ? main_.tableName() : design.detailTable;
    if (Session::canonicalTableName(sorted) == changed) {
      reset(filter_);
      return;
    }
  }
  cache_.clear();
  // Tells attached views to fetch again what they show; the early return on an empty list keeps
  // these indexes valid.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace host
