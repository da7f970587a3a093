/*
 * Hands each whole-table operation to the StoreTable that the current store made for the name, so
 * callers need not know which store serves them. The object is fetched once, in the constructor,
 * and the calls after that go to it, including the questions about a failure. Those have to be put
 * to the same Table that ran the operation.
 */
#include "host/tables/table.h"

#include "host/tables/internal/currentstore.h"

namespace host {

// A Table made before the session changes its store goes on using the earlier store's object.
Table::Table(QString name) : impl_(currentStore().table(name)) {}
Table::~Table() = default;

bool Table::copy(const QString& targetName) { return impl_->copy(targetName); }
bool Table::copyDeferred(const QString& targetName) { return impl_->copyDeferred(targetName); }
bool Table::deferredSourceUnchanged() const { return impl_->deferredSourceUnchanged(); }
bool Table::makeDeferredCopy() { return impl_->makeDeferredCopy(); }
bool Table::isEmpty() { return impl_->isEmpty(); }
bool Table::exists() const { return impl_->exists(); }
bool Table::recordCount(qint64* records) { return impl_->recordCount(records); }
bool Table::create(const TableStructure& structure) { return impl_->create(structure); }
bool Table::structure(TableStructure* out) { return impl_->structure(out); }

bool Table::emptyWhole() { return impl_->emptyWhole(); }

// appended may be null, its default; it is handed on untested, so the store's implementation has
// to allow for that.
bool Table::appendField(const QString& targetName, const QString& field, qint64* appended) {
  return impl_->appendField(targetName, field, appended);
}

bool Table::replaceByField(const QString& targetName, const QString& field, qint64* appended) {
  return impl_->replaceByField(targetName, field, appended);
}

bool Table::appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first,
                              const QDate& last, qint64* appended) {
  return impl_->appendDatedWithin(targetName, fields, first, last, appended);
}

bool Table::appendMatchingKeys(const QString& targetName, const QString& keyField, const QString& detailName,
                               const QString& entryField, const QStringList& values, TextMatch match,
                               qint64* appended) {
  return impl_->appendMatchingKeys(targetName, keyField, detailName, entryField, values, match, appended);
}

Status Table::lastError() const { return impl_->lastError(); }
QString Table::failedTable() const { return impl_->failedTable(); }
bool Table::failedWriting() const { return impl_->failedWriting(); }

}  // namespace host
