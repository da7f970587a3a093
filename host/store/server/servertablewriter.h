#pragma once
// An import's bulk append on the server store (StoreTableWriter): a connection of
// its own, so that its write transaction stays apart from the store's posts and from
// the other writers of the same import. Records go in batches of one multi-row
// INSERT each (a round trip per record made the demo catalogue a matter of minutes):
// a key that is taken must be refused at once, with the folder store's words, so a
// table keyed by one number reads its keys when it opens and checks each record
// against them; a table with another unique key sends each record alone (ON
// CONFLICT DO NOTHING tells a taken key while the transaction goes on). A key that
// another user takes meanwhile fails the batch, and the write, when it is sent.
// undo() deletes the rows it added.

#include <QSet>
#include <QVariantList>
#include <memory>

#include "host/store/server/serverstore.h"
#include "host/store/server/statement.h"

namespace host::server {

class ServerTableWriter final : public StoreTableWriter {
 public:
  explicit ServerTableWriter(ServerStore& store) : store_(store) {}
  ~ServerTableWriter() override;

  bool open(const QString& tableName) override;
  const TableStructure& structure() const override { return table_.table.structure; }
  const QString& displayName() const override { return table_.displayName; }
  bool insert(const QVariantList& values) override;
  bool commit() override;
  void rollback() override;
  bool undo() override;
  qint64 added() const override { return qint64(rows_.size() + pending_.size()); }
  Status lastError() const override { return error_; }

 private:
  bool fail(const Status& status);
  // Sends the batched records; false (the transaction given up) with the reason.
  bool flush();

  ServerStore& store_;
  Connection connection_;
  ResolvedTable table_;
  std::unique_ptr<Statement> insert_;
  QList<qint64> rows_;           // quennet_row of each record sent
  QList<QVariantList> pending_;  // records of the batch not yet sent
  int batchRows_ = 1;
  bool numberKey_ = false;  // keyed by one number: keys_ holds those taken
  QSet<qint64> keys_;
  bool inTransaction_ = false;
  Status error_;
};

}  // namespace host::server
