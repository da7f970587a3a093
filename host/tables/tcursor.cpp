/*
 * Forwards a cursor's operations to the StoreCursor that the current store made when the tCursor
 * was constructed. Two things are added on the way: operations that would disturb a running scan
 * first ask refusedInScan(), and field numbers, which callers count from 1, become the engine's
 * indexes from 0. Field names are turned into such indexes through fieldIndex(). Position, edit
 * mode, pending record and errors are asked of the engine; this layer keeps no state besides the
 * pointer.
 */
#include "host/tables/tcursor.h"

#include "host/store/storecursor.h"
#include "host/tables/internal/currentstore.h"

namespace host {

// The operations that move, refill or reopen the cursor are refused while one of its
// scans runs (see scan() in the header); the rest go straight to the engine.

tCursor::tCursor() : impl_(currentStore().newCursor()) {}
// Defined here because the header only declares StoreCursor, and unique_ptr needs the full type to
// delete it.
tCursor::~tCursor() = default;

// refusedInScan() has to come first: when it returns true, && stops there, the engine's open() is
// not reached and the caller gets false.
bool tCursor::open(const QString& tableName) { return !impl_->refusedInScan("open") && impl_->open(tableName); }
bool tCursor::close() { return !impl_->refusedInScan("close") && impl_->close(); }
bool tCursor::isOpen() const { return impl_->isOpen(); }
QString tCursor::tableName() const { return impl_->tableName(); }
const TableStructure& tCursor::structure() const { return impl_->structure(); }

bool tCursor::edit() { return impl_->edit(); }
bool tCursor::endEdit() { return impl_->endEdit(); }
bool tCursor::isEdit() const { return impl_->isEdit(); }
bool tCursor::checkWritable() { return impl_->checkWritable(); }

bool tCursor::empty() { return !impl_->refusedInScan("empty") && impl_->empty(); }
bool tCursor::isEmpty() { return impl_->isEmpty(); }
qint64 tCursor::nRecords() { return impl_->nRecords(); }

bool tCursor::insertRecord() { return !impl_->refusedInScan("insertRecord") && impl_->insertRecord(); }
bool tCursor::updateRecord() { return impl_->updateRecord(); }
bool tCursor::cancelRecord() { return impl_->cancelRecord(); }
bool tCursor::hasPendingRecord() const { return impl_->hasPendingRecord(); }
bool tCursor::deleteRecord() { return impl_->deleteRecord(); }

QVariant tCursor::fieldValue(const QString& fieldName) const {
  const int index = impl_->fieldIndex(fieldName);
  // An unknown name has a negative index and ends here with an invalid QVariant, before the engine
  // is asked for a value.
  if (index < 0) return {};
  return impl_->fieldValue(index);
}

// Field 1 becomes index 0; judging the range is left to the engine.
QVariant tCursor::fieldValue(int fieldNumber) const { return impl_->fieldValue(fieldNumber - 1); }

bool tCursor::setFieldValue(const QString& fieldName, const QVariant& value) {
  const int index = impl_->fieldIndex(fieldName);
  if (index < 0) return false;
  return impl_->setFieldValue(index, value);
}

bool tCursor::setFieldValue(int fieldNumber, const QVariant& value) {
  return impl_->setFieldValue(fieldNumber - 1, value);
}

bool tCursor::home() { return !impl_->refusedInScan("home") && impl_->home(); }
bool tCursor::end() { return !impl_->refusedInScan("end") && impl_->end(); }
bool tCursor::nextRecord() { return !impl_->refusedInScan("nextRecord") && impl_->nextRecord(); }
bool tCursor::priorRecord() { return !impl_->refusedInScan("priorRecord") && impl_->priorRecord(); }
bool tCursor::atLast() { return impl_->atLast(); }
qint64 tCursor::recNo() { return impl_->recNo(); }
bool tCursor::moveToRecord(qint64 recordNumber) {
  return !impl_->refusedInScan("moveToRecord") && impl_->moveToRecord(recordNumber);
}

// The last argument tells the two searches apart: false starts at the first visible record, true
// continues after the current one.
bool tCursor::locate(int fieldNumber, const QVariant& value) {
  return !impl_->refusedInScan("locate") && impl_->locate(fieldNumber - 1, value, false);
}
bool tCursor::locateNext(int fieldNumber, const QVariant& value) {
  return !impl_->refusedInScan("locateNext") && impl_->locate(fieldNumber - 1, value, true);
}

bool tCursor::scan(const std::function<bool()>& body) { return !impl_->refusedInScan("scan") && impl_->scan(body); }

// No scan guard is needed: collecting keys leaves the cursor where it stands.
bool tCursor::orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) {
  return impl_->orderedKeys(fieldNames, keys);
}

bool tCursor::orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) {
  return impl_->orderedGroupKeys(fieldName, separator, keys);
}

bool tCursor::lockRecord() { return impl_->lockRecord(); }
bool tCursor::unlockRecord() { return impl_->unlockRecord(); }
bool tCursor::copyRecord(const tCursor& other) { return impl_->copyRecord(*other.impl_); }

bool tCursor::setGenFilter(const GenFilter& filter) {
  return !impl_->refusedInScan("setGenFilter") && impl_->setGenFilter(filter);
}
GenFilter tCursor::genFilter() const { return impl_->genFilter(); }

Status tCursor::lastError() const { return impl_->lastError(); }

}  // namespace host
