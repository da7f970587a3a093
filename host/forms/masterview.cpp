#include "host/forms/masterview.h"

#include "host/forms/recordseek.h"
#include "host/forms/tableframemodel.h"
#include "host/session.h"

namespace host {

MasterView::MasterView(const QString& tableName, const QString& modelName, QObject* parent)
    : QObject(parent), tableName_(tableName), modelName_(modelName) {}

bool MasterView::answersTo(const QString& name) const {
  return name.compare(modelName_, Qt::CaseInsensitive) == 0 ||
         Session::canonicalTableName(name) == Session::canonicalTableName(tableName_);
}

bool MasterView::open() {
  open_ = view_.open(tableName_) && write_.open(tableName_);
  if (!open_) {
    error_ = view_.isOpen() ? write_.lastError() : view_.lastError();
    view_.close();
    write_.close();
  }
  edited_.clear();
  locked_ = false;
  reload();
  return open_;
}

bool MasterView::fail(const QString& message, StatusCode code) {
  error_ = Status(code, message);
  return false;
}

bool MasterView::failFrom(const tCursor& cursor) {
  error_ = cursor.lastError();
  if (error_.isOk()) error_ = Status(StatusCode::Io, QStringLiteral("%1 refused the record").arg(tableName_));
  return false;
}

void MasterView::reload() {
  if (!open_) {
    position_ = count_ = 0;
    record_.clear();
    emit moved();
    return;
  }
  // The cursor stands where it stood, or on a neighbour when its record is gone;
  // an empty view has no record.
  position_ = view_.recNo();
  if (position_ < 1 && view_.home()) position_ = view_.recNo();
  countKnown_ = false;
  record_ = position_ > 0 ? readRecord(view_) : QVector<QVariant>();
  emit moved();
}

QVariant MasterView::value(const QString& field) const {
  const int index = structure().fieldIndex(field);
  if (index < 0) return {};
  if (edited_.contains(index)) {
    const QString text = edited_.value(index);
    return text.isEmpty() ? QVariant() : QVariant(text);
  }
  return record_.value(index);
}

QString MasterView::text(const QString& field) const { return displayText(value(field)); }

int MasterView::maxChars(const QString& field) const {
  const int index = structure().fieldIndex(field);
  if (index < 0) return 0;
  const FieldDef& def = structure().fields[index];
  return def.type == FieldType::Alpha ? def.size : 0;
}

qint64 MasterView::count() {
  if (!countKnown_) {
    count_ = open_ ? view_.nRecords() : 0;
    countKnown_ = true;
  }
  return count_;
}

bool MasterView::afterMove(bool moved) {
  if (!moved) error_ = view_.lastError();
  // The position comes with the move; the count is read only when it is shown.
  position_ = view_.recNo();
  countKnown_ = false;
  record_ = position_ > 0 ? readRecord(view_) : QVector<QVariant>();
  emit this->moved();
  return moved;
}

bool MasterView::home() {
  if (!open_ || !post()) return false;
  return afterMove(view_.home());
}

bool MasterView::end() {
  if (!open_ || !post()) return false;
  return afterMove(view_.end());
}

bool MasterView::nextRecord() {
  if (!open_ || !post()) return false;
  return afterMove(view_.nextRecord());
}

bool MasterView::priorRecord() {
  if (!open_ || !post()) return false;
  return afterMove(view_.priorRecord());
}

bool MasterView::moveToPosition(qint64 position) {
  if (!open_ || !post()) return false;
  return afterMove(view_.moveToRecord(position));
}

bool MasterView::locateRecord(const QVector<QVariant>& record) {
  if (record.isEmpty()) return false;
  if (!view_.locate(1, record.first())) return false;
  do {
    if (readRecord(view_) == record) return true;
  } while (view_.locateNext(1, record.first()));
  return false;
}

bool MasterView::moveToRecordNumber(qint64 recordNumber) {
  if (!open_ || !post()) return false;
  if (view_.genFilter().isEmpty()) return afterMove(view_.moveToRecord(recordNumber));
  tCursor whole;
  if (!whole.open(tableName_) || !whole.moveToRecord(recordNumber)) {
    failFrom(whole);
    return afterMove(false);
  }
  const QVector<QVariant> record = readRecord(whole);
  if (locateRecord(record)) return afterMove(true);
  view_.setGenFilter({});
  return afterMove(locateRecord(record));
}

bool MasterView::resync(tCursor& cursor) {
  if (!open_ || !post()) return false;
  const GenFilter filter = cursor.genFilter();
  if (!view_.setGenFilter(filter)) return afterMove(false);
  // Only the view takes the filter: the write cursor finds the record it changes
  // when an edit starts (seekCurrent).
  const qint64 target = cursor.recNo();
  return afterMove(target > 1 ? view_.moveToRecord(target) : view_.home());
}

bool MasterView::seekCurrent() {
  const TableStructure& table = structure();
  if (table.keyKind == KeyKind::Unique && table.keyFieldCount > 0) {
    // A unique key names the record: found through the key's index, with no filter
    // and no position map on the write cursor.
    if (write_.locate(1, record_.first())) {
      do {
        if (readRecord(write_) == record_) return true;
      } while (write_.locateNext(1, record_.first()));
    }
    return fail(QStringLiteral("Another user changed or deleted this record of %1").arg(tableName_),
                StatusCode::NotFound);
  }
  // Without a unique key, equal records are told apart by position: the write
  // cursor takes the view's filter so that its positions are the view's.
  if (write_.genFilter() != view_.genFilter() && !write_.setGenFilter(view_.genFilter())) return failFrom(write_);
  if (seekRecord(write_, record_, position_)) return true;
  return fail(QStringLiteral("Another user changed or deleted this record of %1").arg(tableName_),
              StatusCode::NotFound);
}

bool MasterView::lockCurrent() {
  if (!write_.isEdit() && !write_.edit()) return failFrom(write_);
  if (!seekCurrent()) return false;
  if (!write_.lockRecord()) return failFrom(write_);
  locked_ = true;
  return true;
}

void MasterView::setEditedText(const QString& field, const QString& text) {
  const int index = structure().fieldIndex(field);
  if (!open_ || index < 0 || position_ < 1) return;
  const bool starting = edited_.isEmpty();
  if (starting && !write_.checkWritable()) {
    // A read-only table will never take the text: refused, and the field shows the
    // record again, so nothing is left that cannot be posted.
    failFrom(write_);
    emit refused(error_.message());
    emit moved();
    return;
  }
  if (!starting || displayText(record_.value(index)) != text) edited_.insert(index, text);
  if (starting && !edited_.isEmpty() && !lockCurrent()) emit refused(error_.message());
}

bool MasterView::post() {
  if (edited_.isEmpty()) return true;
  error_ = Status();
  QMap<int, QVariant> stored;
  for (auto it = edited_.constBegin(); it != edited_.constEnd(); ++it) {
    QVariant value;
    QString reason;
    if (!storedFromText(structure().fields[it.key()], it.value(), &value, &reason)) return fail(reason);
    if (value != record_.value(it.key())) stored.insert(it.key(), value);
  }
  if (!locked_ && !lockCurrent()) return false;
  if (readRecord(write_) != record_ && !seekCurrent()) return false;
  for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
    if (!write_.setFieldValue(it.key() + 1, it.value())) {
      failFrom(write_);
      write_.cancelRecord();
      return false;
    }
  }
  if (!write_.updateRecord()) {
    failFrom(write_);
    write_.cancelRecord();
    return false;
  }
  write_.unlockRecord();
  locked_ = false;
  edited_.clear();
  view_.moveToRecord(position_);
  afterMove(true);
  emit posted();
  return true;
}

void MasterView::cancel() {
  if (locked_) write_.unlockRecord();
  locked_ = false;
  edited_.clear();
  emit moved();
}

}  // namespace host
