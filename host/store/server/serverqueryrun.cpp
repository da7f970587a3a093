#include "host/store/server/serverqueryrun.h"

#include "host/store/server/servertable.h"
#include "host/store/server/transaction.h"

namespace host::server {

bool ServerQueryRun::addInput(const QString& name, int* input, QString* schema, TableStructure* structure,
                              bool* missing, Status* error) {
  *missing = false;
  ResolvedTable table;
  if (!store_.resolve(name, &table, error)) {
    *missing = error->code() == StatusCode::NotFound;
    return false;
  }
  *schema = table.qualified;
  const int known = int(inputs_.indexOf(table.table.oid));
  if (known >= 0) {
    *input = known;
    return true;
  }
  inputs_ << table.table.oid;
  *input = int(inputs_.size()) - 1;
  *structure = table.table.structure;
  return true;
}

bool ServerQueryRun::writeAnswer(const QString& answerTable, const QueryStatement& statement, Status* error) {
  Connection& db = store_.connection();
  Transaction transaction(db);
  if (!transaction.begun(error)) return false;
  ResolvedTable answer;
  if (!store_.dropTable(answerTable, error) || !store_.createTable(answerTable, statement.answer, error) ||
      !store_.resolve(answerTable, &answer, error))
    return false;
  // The statement's ORDER BY gives the answer's row numbers, and so its record order.
  const Result filled = db.query(QStringLiteral("INSERT INTO %1(%2) %3")
                                     .arg(answer.qualified, columnList(store_.serverDialect(), statement.answer),
                                          numberedParameters(statement.sql)),
                                 statement.parameters);
  if (!filled.isOk()) {
    *error = {filled.status().code() == StatusCode::Syntax ? StatusCode::Syntax : StatusCode::Io,
              QStringLiteral("Cannot write %1: %2").arg(answer.displayName, filled.status().message())};
    return false;
  }
  if (!transaction.commit(error)) return false;
  store_.noteWrite(answer.table.oid);
  return true;
}

}  // namespace host::server
