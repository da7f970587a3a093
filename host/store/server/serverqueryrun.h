#pragma once
// A QBE query's run on the server store (StoreQueryRun): its inputs are the tables
// as the server names them, and the answer table is made and filled by the one
// statement inside the server, in one transaction that also drops the old answer,
// so the answer is the old one or the whole new one.

#include <QList>

#include "host/store/server/serverstore.h"

namespace host::server {

class ServerQueryRun final : public StoreQueryRun {
 public:
  explicit ServerQueryRun(ServerStore& store) : store_(store) {}

  bool addInput(const QString& name, int* input, QString* schema, TableStructure* structure, bool* missing,
                Status* error) override;
  bool writeAnswer(const QString& answerTable, const QueryStatement& statement, Status* error) override;

 private:
  ServerStore& store_;
  QList<quint32> inputs_;  // oids, in the order added
};

}  // namespace host::server
