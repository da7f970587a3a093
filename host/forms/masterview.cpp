#include "host/forms/masterview.h"

#include "host/forms/recordseek.h"
#include "host/forms/tableframemodel.h"
#include "host/session.h"
#include "host/store/recordrules.h"

namespace host {

MasterView::MasterView(const QString& tableName, const QString& modelName, QObject* parent)
    : QObject(parent), tableName_(tableName), modelName_(modelName) {}

bool MasterView::answersTo(const QString& name) const {
  return name.compare(modelName_, Qt::CaseInsensitive) == 0 ||
         Session::canonicalTableName(name) == Session::canonicalTableName(tableName_);
}

bool MasterView::open() {
  open_ = view_.open(tableName_) && writer_.open(tableName_);
  if (!open_) {
    error_ = view_.isOpen() ? writer_.lastError() : view_.lastError();
    view_.close();
    writer_.close();
  }
  edited_.clear();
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

bool MasterView::moveToRecordNumber(qint64 recordNumber) {
  if (!open_ || !post()) return false;
  if (view_.genFilter().isEmpty()) return afterMove(view_.moveToRecord(recordNumber));
  tCursor whole;
  if (!whole.open(tableName_) || !whole.moveToRecord(recordNumber)) {
    failFrom(whole);
    return afterMove(false);
  }
  const QVector<QVariant> record = readRecord(whole);
  if (followRecord(view_, record, 0)) return afterMove(true);
  view_.setGenFilter({});
  return afterMove(followRecord(view_, record, recordNumber));
}

bool MasterView::moveToValue(int field, const QVariant& value, bool* hidden) {
  *hidden = false;
  if (!open_ || !post()) return false;
  if (view_.locate(field + 1, value)) return afterMove(true);
  error_ = view_.lastError();
  if (error_.code() != StatusCode::NotFound || view_.genFilter().isEmpty()) return false;
  tCursor whole;
  if (!whole.open(tableName_)) return failFrom(whole);
  if (whole.locate(field + 1, value)) {
    *hidden = true;
  } else if (whole.lastError().code() != StatusCode::NotFound) {
    return failFrom(whole);
  }
  return false;
}

bool MasterView::resync(tCursor& cursor) {
  if (!open_ || !post()) return false;
  const GenFilter filter = cursor.genFilter();
  if (filter != view_.genFilter() && !view_.setGenFilter(filter)) return afterMove(false);
  // The cursor's record, found in the view by its key: a record number taken from
  // the cursor may name another record by the time the view moves, once other
  // users have added records before it.
  const bool keyed = hasUniqueKey(structure());
  const qint64 hint = keyed ? 0 : cursor.recNo();
  const QVector<QVariant> record = readRecord(cursor);
  const bool onRecord = keyed ? !record.first().isNull() : hint > 0;
  return afterMove((onRecord && followRecord(view_, record, hint)) || view_.home());
}

bool MasterView::beginChange() {
  // Without a unique key, equal records are told apart by position: the writer
  // takes the view's filter so that its positions are the view's.
  if (!hasUniqueKey(structure()) && !writer_.setFilter(view_.genFilter())) {
    error_ = writer_.lastError();
    return false;
  }
  if (writer_.begin(record_, position_)) return true;
  error_ = writer_.lastError();
  return false;
}

void MasterView::setEditedText(const QString& field, const QString& text) {
  const int index = structure().fieldIndex(field);
  if (!open_ || index < 0 || position_ < 1) return;
  const bool starting = edited_.isEmpty();
  if (starting && !writer_.checkWritable()) {
    // A read-only table will never take the text: refused, and the field shows the
    // record again, so nothing is left that cannot be posted.
    error_ = writer_.lastError();
    emit refused(error_.message());
    emit moved();
    return;
  }
  if (!starting || displayText(record_.value(index)) != text) edited_.insert(index, text);
  // A record another user changed or deleted is the post's question; a lock held
  // elsewhere is told at once.
  if (starting && !edited_.isEmpty() && !beginChange() && error_.code() != StatusCode::Conflict)
    emit refused(error_.message());
}

bool MasterView::post() {
  if (edited_.isEmpty()) return true;
  error_ = Status();
  refusedField_.clear();
  QVector<QVariant> values = record_;
  QList<bool> changed(values.size(), false);
  for (auto it = edited_.constBegin(); it != edited_.constEnd(); ++it) {
    QString reason;
    changed[it.key()] = true;
    if (!storedFromText(structure().fields[it.key()], it.value(), &values[it.key()], &reason)) {
      refusedField_ = structure().fields[it.key()].name;
      return fail(reason);
    }
  }
  // The table refuses a date that cannot exist too; checked here, the field is known.
  int wrong = -1;
  if (const Status date = impossibleDate(structure(), QVariantList(values.cbegin(), values.cend()), &changed, &wrong);
      !date.isOk()) {
    refusedField_ = structure().fields[wrong].name;
    return fail(date.message());
  }
  if (!writer_.isActive() && !beginChange()) return false;
  if (!writer_.post(values)) {
    error_ = writer_.lastError();
    return false;
  }
  edited_.clear();
  showRecord(writer_.written());
  emit posted();
  return true;
}

bool MasterView::keepEditing() {
  if (!writer_.takeCurrent()) return false;
  record_ = writer_.current();
  emit moved();
  return true;
}

void MasterView::cancel() {
  writer_.cancel();
  edited_.clear();
  if (open_ && position_ > 0) {
    showRecord(record_);
  } else {
    reload();
  }
}

void MasterView::showRecord(const QVector<QVariant>& record) {
  if (!followRecord(view_, record, position_) && !view_.moveToRecord(position_)) view_.end();
  afterMove(true);
}

}  // namespace host
