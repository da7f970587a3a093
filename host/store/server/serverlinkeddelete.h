#pragma once
// A master record's deletion with its linked records on the server store
// (StoreLinkedDelete; linkeddelete.h gives the contract): one transaction that finds
// the master record as the caller read it and its linked records FOR UPDATE, takes
// each one's record lock (refused, naming the holder, when anyone else has it),
// deletes them all and commits. The server commits it whole or not at all, so a
// crash leaves nothing to finish.

#include <QList>
#include <QVector>

#include "host/store/server/serverstore.h"

namespace host::server {

class ServerLinkedDelete final : public StoreLinkedDelete {
 public:
  ServerLinkedDelete(ServerStore& store, QString masterTable, QVector<QVariant> record, QList<LinkedRecords> linked)
      : store_(store), masterTable_(std::move(masterTable)), record_(std::move(record)), linked_(std::move(linked)) {}
  ~ServerLinkedDelete() override;

  bool check(qint64* linkedCount) override;
  bool run() override;
  Status lastError() const override { return error_; }

 private:
  // Finds the rows: the master's (0 when it is not as read) and each linked table's.
  // write: locks them, and counts this process's other lock owners as holders.
  bool findRows(bool write, qint64* linkedCount);
  bool fail(StatusCode code, const QString& message);
  // fail with the query's reason; a refusal for the role's rights on a shared table
  // says the user may only read (readOnlyRoleRefusal).
  bool failQuery(const Result& result, const ResolvedTable& table);

  ServerStore& store_;
  QString masterTable_;
  QVector<QVariant> record_;
  QList<LinkedRecords> linked_;
  Status error_;
  struct Rows {
    ResolvedTable table;
    QList<qint64> rows;
  };
  QList<Rows> found_;  // the master first
};

}  // namespace host::server
