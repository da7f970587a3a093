#pragma once
// The whole-table operations of the folder store (store.h, StoreTable): a copy is a
// file copied whole and renamed into place; the set-wise operations are INSERT ...
// SELECT statements on a connection to the target with the inputs attached
// read-only (foldertablesets.cpp). Internal to the folder store.

#include <QDate>
#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/store.h"
#include "host/store/tablestructure.h"

namespace host {

class FolderTable final : public StoreTable {
 public:
  explicit FolderTable(QString name) : name_(std::move(name)) {}

  bool copy(const QString& targetName) override;
  bool copyDeferred(const QString& targetName) override;
  bool deferredSourceUnchanged() const override;
  bool makeDeferredCopy() override;
  bool isEmpty() override;
  bool exists() const override;
  bool recordCount(qint64* records) override;
  bool create(const TableStructure& structure) override;
  bool structure(TableStructure* out) override;

  bool emptyWhole() override;
  bool appendField(const QString& targetName, const QString& field, qint64* appended) override;
  bool replaceByField(const QString& targetName, const QString& field, qint64* appended) override;
  bool appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first, const QDate& last,
                         qint64* appended) override;
  bool appendMatchingKeys(const QString& targetName, const QString& keyField, const QString& detailName,
                          const QString& entryField, const QStringList& values, TextMatch match,
                          qint64* appended) override;

  Status lastError() const override { return error_; }
  QString failedTable() const override { return failedTable_; }
  bool failedWriting() const override { return failedWriting_; }

 private:
  bool appendFieldInto(const QString& targetName, const QString& field, qint64* appended, bool fresh);

  QString name_;
  Status error_;
  QString failedTable_;
  bool failedWriting_ = false;
};

}  // namespace host
