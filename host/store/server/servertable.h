#pragma once
// The whole-table operations of the server store (StoreTable; table.h gives the
// contract): each runs inside the server in one transaction, so no record crosses
// the network. A copy is a new table filled by INSERT ... SELECT that takes the old
// target's place in the same transaction; the set-wise operations are one
// INSERT ... SELECT each, refused records (a second equal key, a blank key) left
// out with ON CONFLICT DO NOTHING and IS NOT NULL as the folder store leaves them
// out.

#include <QString>

#include "host/store/server/serverstore.h"
#include "host/store/store.h"

namespace host::server {

class ServerTableOperations final : public StoreTable {
 public:
  ServerTableOperations(ServerStore& store, QString name) : store_(store), name_(std::move(name)) {}

  bool copy(const QString& targetName) override;
  // A copy of a shared table onto a private work table waits until something opens
  // the target other than these operations reading it and the query engine
  // (deferredcopies.h); any other copy is made at once.
  bool copyDeferred(const QString& targetName) override;
  bool deferredSourceUnchanged() const override { return store_.deferredSourceUnchanged(name_); }
  bool makeDeferredCopy() override;
  bool isEmpty() override;
  bool exists() const override;
  bool recordCount(qint64* records) override;
  bool create(const TableStructure& structure) override;
  bool structure(TableStructure* out) override;

  bool emptyWhole() override;
  bool appendField(const QString& targetName, const QString& field, qint64* appended) override;
  // The target emptied and filled in one transaction.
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
  // Runs one INSERT ... SELECT (written with "?") into target; false keeps which table failed.
  // Runs a set-wise INSERT into target; lateIndexes: target is an empty private
  // table worth filling with its indexes built afterwards (lateindexfill.h).
  // rowsMeetChecks: the rows come from a source of target's structure.
  bool append(const ResolvedTable& target, const QString& sql, const QVariantList& values, qint64* appended,
              bool lateIndexes = false, bool rowsMeetChecks = false);
  // *empty: target holds no record; *large: besides, it is private and source large
  // enough that building target's indexes after the rows pays. False with the reason.
  bool measureFill(const ResolvedTable& target, const ResolvedTable& source, bool* empty, bool* large);
  // Empties a private table by TRUNCATE when nothing holds it open (a scan of this
  // process on another connection would); false, and the table as it was, otherwise.
  bool truncateUnused(const ResolvedTable& table);
  // *empty: the table holds no record. False with the reason when it cannot be read.
  bool isEmptyTable(const ResolvedTable& table, bool* empty);
  // A table read (writing false) is a deferred copy's source in its place; a table
  // written is the copy, made first.
  bool resolveFor(const QString& name, bool writing, ResolvedTable* out);
  bool refuseReadOnly(const ResolvedTable& target);

  ServerStore& store_;
  QString name_;
  mutable Status error_;
  QString failedTable_;
  bool failedWriting_ = false;
};

// The columns of a structure, quoted and comma separated, each after qualifier.
QString columnList(const ServerDialect& dialect, const TableStructure& structure, const QString& qualifier = {});
// The record order of a structure's table as ORDER BY terms (folder store's order).
QStringList orderTerms(const ServerDialect& dialect, const TableStructure& structure, const QString& qualifier = {});

}  // namespace host::server
