#include "host/forms/tableframemodel.h"

#include "host/criteria/criterion.h"
#include "host/forms/recordseek.h"
#include "host/values/values.h"

namespace host {

namespace {
constexpr int kBlockRows = 64;     // rows read at once as the view scrolls
constexpr int kCacheLimit = 4096;  // rows kept before the cache starts afresh
}  // namespace

QString displayText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return QString();
  if (value.typeId() == QMetaType::QString) return value.toString();
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  return ok ? numberText(number) : value.toString();
}

// Alpha text is tested and stored untrimmed, so two spaces stay two spaces, while in a number
// field they become null and " 12 " becomes 12. On failure value is left as it was; reason may be
// null.
bool storedFromText(const FieldDef& field, const QString& text, QVariant* value, QString* reason) {
  const QString trimmed = text.trimmed();
  if (field.type == FieldType::Alpha) {
    *value = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
  }
  if (trimmed.isEmpty()) {
    *value = QVariant();
    return true;
  }
  bool ok = false;
  const qint64 number = trimmed.toLongLong(&ok);
  if (!ok) {
    if (reason) *reason = QStringLiteral("%1: \"%2\" is not a whole number").arg(field.name, text);
    return false;
  }
  *value = number;
  return true;
}

TableFrameModel::TableFrameModel(const TableFrameSpec& design, QObject* parent)
    : QAbstractTableModel(parent), spec_(design), linked_(!design.linkField.isEmpty()) {}

TableFrameModel::~TableFrameModel() = default;

bool TableFrameModel::open() {
  beginResetModel();
  open_ = false;
  cache_.clear();
  pending_.reset();
  count_ = 0;
  columnFields_.clear();
  bool ok = read_.open(spec_.table);
  if (!ok) {
    error_ = read_.lastError();
  } else if (!writer_.open(spec_.table)) {
    ok = false;
    error_ = writer_.lastError();
  } else {
    structure_ = read_.structure();
    for (const ColumnSpec& column : spec_.columns) {
      const int index = structure_.fieldIndex(column.field);
      if (index < 0) {
        ok = false;
        error_ = Status(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(spec_.table, column.field));
        break;
      }
      columnFields_.append(index);
    }
    if (ok && linked_ && structure_.fieldIndex(spec_.linkField) < 0) {
      ok = false;
      error_ = Status(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(spec_.table, spec_.linkField));
    }
  }
  open_ = ok;
  if (!ok) {
    read_.close();
    writer_.close();
  } else if (linked_) {
    applyFilter();
  }
  if (open_ && !(linked_ && linkValue_.isNull())) count_ = readCount();
  endResetModel();
  if (!ok) setReadFailure(error_);
  return ok;
}

void TableFrameModel::setEditMode(bool on) {
  if (on == editMode_) return;
  beginResetModel();
  editMode_ = on;
  endResetModel();
}

// Alpha values go through quoteLiteral(), so a link value that holds ".." is matched as that text
// and not read as a pattern. A null link gives an empty filter; wherever the rows are counted,
// count_ is then held at 0, so none show.
GenFilter TableFrameModel::linkFilter() const {
  GenFilter filter;
  if (linkValue_.isNull()) return filter;
  const int index = structure_.fieldIndex(spec_.linkField);
  QString criterion;
  if (index >= 0 && structure_.fields[index].type != FieldType::Alpha) {
    criterion = displayText(linkValue_);
  } else {
    criterion = qbe::quoteLiteral(linkValue_.toString());
  }
  filter.insert(spec_.linkField, criterion);
  return filter;
}

void TableFrameModel::applyFilter() {
  const GenFilter filter = linkFilter();
  if (!read_.setGenFilter(filter)) error_ = read_.lastError();
  if (!writer_.setFilter(filter)) error_ = writer_.lastError();
}

void TableFrameModel::setLinkValue(const QVariant& value) {
  // The master read its record afresh (a conflict shown, a change dropped): a row
  // being typed for that same record stays.
  if (pending_ && value == linkValue_) return;
  cancelPending();
  beginResetModel();
  linkValue_ = value;
  cache_.clear();
  if (open_) {
    applyFilter();
    count_ = linkValue_.isNull() ? 0 : readCount();
  }
  endResetModel();
}

// With 10 stored rows the view sees 10, in edit mode 11, and 12 while a new row is being typed. A
// detail frame without a link value offers no empty row, as a new record would have nothing to
// link to.
int TableFrameModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A new row being typed is followed by another empty one, as the last row always is.
  const bool canAdd = editMode_ && open_ && !(linked_ && linkValue_.isNull());
  const bool typingNew = pending_ && pending_->isNew;
  return count_ + (typingNew ? 1 : 0) + (canAdd ? 1 : 0);
}

int TableFrameModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(spec_.columns.size());
}

// Reads the whole block around a row that is not cached. Row 130 falls in the block from 128, so
// the cursor goes to record 129 (it counts from 1) and rows 128 to 191 are cached, fewer at the
// table's end. The pointer returned leads into cache_ and holds only until the cache next changes.
// Null means a row outside the stored ones, or one the cursor could not reach.
const QVector<QVariant>* TableFrameModel::rowValues(int row) const {
  if (row < 0 || row >= count_) return nullptr;
  auto found = cache_.constFind(row);
  if (found != cache_.constEnd()) return &found.value();
  // Checked before a block is added, so the cache never exceeds 4096 + 64 = 4160 rows.
  if (cache_.size() > kCacheLimit) cache_.clear();
  auto* self = const_cast<TableFrameModel*>(this);
  const int start = row - row % kBlockRows;
  if (!self->read_.moveToRecord(start + 1)) return nullptr;
  for (int i = start; i < start + kBlockRows && i < count_; ++i) {
    cache_.insert(i, readRecord(read_));
    if (!self->read_.nextRecord()) break;
  }
  found = cache_.constFind(row);
  return found != cache_.constEnd() ? &found.value() : nullptr;
}

QVariant TableFrameModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int field = columnFields_.value(index.column(), -1);
  if (field < 0) return {};
  // Typed text wins over the stored record, so the user sees his entry even when it cannot be
  // converted.
  if (pending_ && pending_->row == index.row()) return displayText(pending_->values.value(field));
  const QVector<QVariant>* values = rowValues(index.row());
  return values ? displayText(values->value(field)) : QString();
}

Qt::ItemFlags TableFrameModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editMode_ && open_ && index.isValid()) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TableFrameModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= spec_.columns.size()) return {};
  return spec_.columns[section].header;
}

int TableFrameModel::columnForField(const QString& field) const {
  for (int i = 0; i < spec_.columns.size(); ++i) {
    if (spec_.columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString TableFrameModel::columnField(int column) const {
  const int index = columnFields_.value(column, -1);
  return index >= 0 ? structure_.fields[index].name : spec_.columns.value(column).field;
}

int TableFrameModel::maxChars(int column) const {
  const int index = columnFields_.value(column, -1);
  if (index < 0) return 0;
  const FieldDef& field = structure_.fields[index];
  return field.type == FieldType::Alpha ? field.size : 0;
}

bool TableFrameModel::fail(const QString& message, StatusCode code) {
  error_ = Status(code, message);
  return false;
}

bool TableFrameModel::startPending(int row) {
  if (!writer_.checkWritable()) {
    // A read-only table takes no row: refused before the row holds anything.
    error_ = writer_.lastError();
    emit refusedRow(error_.message());
    return false;
  }
  PendingRow pending;
  pending.row = row;
  pending.isNew = row >= count_;
  if (pending.isNew) {
    pending.values.resize(structure_.fields.size());
    if (linked_) pending.values[structure_.fieldIndex(spec_.linkField)] = linkValue_;
    writer_.beginNew();
  } else {
    const QVector<QVariant>* values = rowValues(row);
    if (!values) return fail(QStringLiteral("Row %1 of %2 is gone").arg(row + 1).arg(spec_.table));
    pending.values = *values;
  }
  if (pending.isNew) {
    // The row typed into was already on view as the empty one, so the row announced is the next
    // empty one: with 10 stored rows, typing in row 10 inserts row 11.
    beginInsertRows(QModelIndex(), count_ + 1, count_ + 1);
    pending_ = pending;
    endInsertRows();
    return true;
  }
  pending_ = pending;
  // The user may go on typing when the lock is held elsewhere; the row is kept and
  // will not post until the lock can be had.
  if (!writer_.begin(pending.values, row + 1)) {
    error_ = writer_.lastError();
    // A row another user changed or deleted is the post's question.
    if (error_.code() != StatusCode::Conflict) emit refusedRow(error_.message());
  }
  return true;
}

bool TableFrameModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !editMode_ || !open_) return false;
  const int row = index.row();
  const int field = columnFields_.value(index.column(), -1);
  if (field < 0 || row >= rowCount()) return false;
  const QString text = value.toString();
  const bool pendingHere = pending_ && pending_->row == row;
  // Leaving a cell as it was starts no pending row and so takes no lock.
  if (!pendingHere && data(index, Qt::EditRole).toString() == text) return true;
  if (pending_ && !pendingHere && !post()) {
    emit refusedRow(error_.message());
    return false;
  }
  if (!pending_ && !startPending(row)) return false;
  // Kept as typed and converted only in post(), so a bad number stays on view to be corrected.
  pending_->values[field] = text.isEmpty() ? QVariant() : QVariant(text);
  emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
  return true;
}

// Converts all typed strings to stored values first, so nothing reaches the writer if one field is
// wrong. A failure at either stage leaves pending_ in place for another try.
bool TableFrameModel::post() {
  if (!pending_) return true;
  error_ = Status();
  QVector<QVariant> stored(structure_.fields.size());
  for (int i = 0; i < stored.size(); ++i) {
    const QVariant& value = pending_->values.value(i);
    if (value.typeId() == QMetaType::QString) {
      QString reason;
      if (!storedFromText(structure_.fields[i], value.toString(), &stored[i], &reason)) return fail(reason);
    } else {
      stored[i] = value;
    }
  }
  if (pending_->isNew) {
    // A new row the user emptied again is no row at all.
    const int link = linked_ ? structure_.fieldIndex(spec_.linkField) : -1;
    bool blank = true;
    // The link field is skipped because startPending() filled it in; otherwise a new row under a
    // master would never count as blank.
    for (int i = 0; i < stored.size(); ++i) blank = blank && (i == link || stored[i].isNull());
    if (blank) {
      cancelPending();
      return true;
    }
  }
  if (!writer_.post(stored)) {
    error_ = writer_.lastError();
    return false;
  }
  // Taken while pending_ still counts, as this is the number of rows the view knows. With 10
  // stored rows and a new one the view has 12; after the post, 11 plus the empty row is 12 again,
  // so no rows are inserted or removed.
  const int shown = rowCount();
  pending_.reset();
  refreshFrom(shown);
  return true;
}

bool TableFrameModel::keepEditing() {
  if (!pending_ || pending_->isNew) return false;
  // A copy, because takeCurrent() replaces the writer's original. If the record read was (A, B),
  // the user typed X over A and another user has since stored (A, C), the row becomes (X, C).
  const QVector<QVariant> before = writer_.original();
  if (!writer_.takeCurrent()) return false;
  // The fields the user left as they were take the other user's values.
  const QVector<QVariant>& now = writer_.original();
  for (int i = 0; i < pending_->values.size(); ++i) {
    if (pending_->values[i] == before.value(i)) pending_->values[i] = now.value(i);
  }
  emit dataChanged(index(pending_->row, 0), index(pending_->row, columnCount() - 1));
  return true;
}

void TableFrameModel::cancelPending() {
  if (!pending_) return;
  const int row = pending_->row;
  writer_.cancel();
  if (pending_->isNew) {
    beginRemoveRows(QModelIndex(), count_ + 1, count_ + 1);
    // rowCount() depends on pending_, so it is cleared between the begin and end calls.
    pending_.reset();
    endRemoveRows();
  } else {
    pending_.reset();
  }
  if (row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableFrameModel::dropChange() {
  cancelPending();
  refresh();
}

bool TableFrameModel::deleteRow(int row) {
  if (!editMode_ || !open_)
    return fail(QStringLiteral("%1 is not in edit mode").arg(spec_.name), StatusCode::WrongMode);
  if (pending_ && pending_->row == row) {
    const bool isNew = pending_->isNew;
    cancelPending();
    if (isNew) return true;
  } else if (pending_ && !post()) {
    return false;
  }
  const QVector<QVariant>* values = rowValues(row);
  if (!values) return fail(QStringLiteral("There is no row %1 to delete").arg(row + 1), StatusCode::NotFound);
  // values points into cache_, so the refresh, which clears it, has to wait until remove() has
  // returned.
  if (!writer_.remove(*values, row + 1)) {
    error_ = writer_.lastError();
    refresh();
    return false;
  }
  refresh();
  return true;
}

QVector<QVariant> TableFrameModel::shownRecord(int row) const {
  const QVector<QVariant>* values = rowValues(row);
  return values ? *values : QVector<QVariant>();
}

QVariantMap TableFrameModel::rowFields(int row) const {
  QVariantMap fields;
  const QVector<QVariant> record = shownRecord(row);
  for (int i = 0; i < record.size() && i < structure_.fields.size(); ++i)
    fields.insert(structure_.fields[i].name, record[i]);
  return fields;
}

int TableFrameModel::rowOf(const QVector<QVariant>& record, int hint) {
  const int last = rowCount() - 1;
  if (record.isEmpty()) return last;
  if (open_ && followRecord(read_, record, hint + 1)) {
    const qint64 row = read_.recNo() - 1;
    if (row >= 0 && row < count_) return int(row);
  }
  return qBound(0, hint, qMax(0, last));
}

void TableFrameModel::refresh() { refreshFrom(rowCount()); }

int TableFrameModel::readCount() {
  const qint64 count = read_.nRecords();
  // No rows because they cannot be read is a failure, never an empty list.
  setReadFailure(count == 0 ? read_.lastError() : Status());
  return int(count);
}

void TableFrameModel::setReadFailure(const Status& failure) {
  if (failure.isOk() == readFailure_.isOk() && failure.message() == readFailure_.message()) return;
  readFailure_ = failure;
  emit readFailureChanged();
}

void TableFrameModel::refreshFrom(int before) {
  cache_.clear();
  count_ = (open_ && !(linked_ && linkValue_.isNull())) ? readCount() : 0;
  const int after = rowCount();
  if (after > before) {
    beginInsertRows(QModelIndex(), before, after - 1);
    endInsertRows();
  } else if (after < before) {
    beginRemoveRows(QModelIndex(), after, before - 1);
    endRemoveRows();
  }
  if (after > 0) emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
}

}  // namespace host
