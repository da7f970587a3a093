#include "host/store/server/serverqueryrun.h"

#include "host/store/server/lateindexfill.h"
#include "host/store/server/schematables.h"
#include "host/store/server/servertable.h"
#include "host/store/server/transaction.h"

namespace host::server {

bool ServerQueryRun::addInput(const QString& name, int* input, QString* schema, TableStructure* structure,
                              bool* missing, Status* error) {
  *missing = false;
  ResolvedTable table;
  // A work table whose copy is deferred is read as its source.
  if (!store_.resolve(name, &table, error, ServerStore::Deferred::InPlace)) {
    *missing = error->code() == StatusCode::NotFound;
    // Only NotFound counts as missing; for other failures the caller has just the error.
    return false;
  }
  *schema = table.qualified;
  // Tables are told apart by oid, so two names for one table share an input number. The structure
  // is handed out on the first mention only.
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
  const ServerDialect& dialect = store_.serverDialect();
  Transaction transaction(db);
  if (!transaction.begun(error)) return false;
  const auto failed = [&](const Result& result, const QString& table) {
    *error = {result.status().code() == StatusCode::Syntax ? StatusCode::Syntax : StatusCode::Io,
              QStringLiteral("Cannot write %1: %2").arg(table, result.status().message())};
    return false;
  };
  ResolvedTable old;
  Status ignored;
  // An answer that is also an input is read by the statement before it is replaced:
  // the rows wait in a temporary table, numbered in the statement's order.
  const bool replacing = store_.resolve(answerTable, &old, &ignored, ServerStore::Deferred::Leave);
  const bool readsItsAnswer = replacing && inputs_.contains(old.table.oid);
  const TableStructure structure =
      replacing ? answerStructure(statement.answer, old.table.structure) : statement.answer;
  QStringList held;
  for (int i = 0; i < statement.answer.fields.size(); ++i) held << QStringLiteral("c%1").arg(i + 1);
  if (readsItsAnswer) {
    QStringList definitions{QStringLiteral("quennet_n bigint GENERATED ALWAYS AS IDENTITY")};
    for (int i = 0; i < statement.answer.fields.size(); ++i)
      definitions << held[i] + QLatin1Char(' ') + columnType(statement.answer.fields[i]);
    if (!db.exec(QStringLiteral("CREATE TEMPORARY TABLE quennet_answer(%1) ON COMMIT DROP")
                     .arg(definitions.join(QStringLiteral(", "))))) {
      *error = db.lastError();
      return false;
    }
    const Result kept = db.query(QStringLiteral("INSERT INTO pg_temp.quennet_answer(%1) %2")
                                     .arg(held.join(QStringLiteral(", ")), numberedParameters(statement.sql)),
                                 statement.parameters);
    if (!kept.isOk()) return failed(kept, answerTable);
  }
  ResolvedTable answer;
  if (!store_.replaceTable(answerTable, structure, &answer, error)) return false;
  // The statement's ORDER BY gives the answer's row numbers, and so its record order.
  const QString columns = columnList(dialect, statement.answer);
  const QString fill =
      readsItsAnswer
          ? QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM pg_temp.quennet_answer ORDER BY quennet_n")
                .arg(answer.qualified, columns, held.join(QStringLiteral(", ")))
          : QStringLiteral("INSERT INTO %1(%2) %3").arg(answer.qualified, columns, numberedParameters(statement.sql));
  const QVariantList values = readsItsAnswer ? QVariantList() : statement.parameters;
  bool late = false;
  if (answer.priv) {
    QVariantList inputOids;
    for (quint32 oid : inputs_) inputOids << qint64(oid);
    // The answer was just emptied; a large one is indexed after its rows.
    const Result large =
        readsItsAnswer ? db.query(QStringLiteral("SELECT count(*) >= 4000 FROM pg_temp.quennet_answer"))
                       : db.query(QStringLiteral("SELECT coalesce(max(pg_catalog.pg_relation_size(CAST(o AS oid))) "
                                                 ">= 262144, false) FROM pg_catalog.unnest(CAST($1 AS bigint[])) o"),
                                  {dialect.boundList(inputOids)});
    if (!large.isOk()) return failed(large, answer.displayName);
    late = large.boolean(0, 0);
  }
  bool filledLate = false;
  if (late) {
    qint64 rows = 0;
    Status why;
    if (!fillWithLateIndexes(db, answer, fill, values, false, &filledLate, &rows, &why)) {
      *error = {why.code() == StatusCode::Syntax ? StatusCode::Syntax : StatusCode::Io,
                QStringLiteral("Cannot write %1: %2").arg(answer.displayName, why.message())};
      return false;
    }
  }
  if (!filledLate) {
    const Result filled = db.query(fill, values);
    if (!filled.isOk()) return failed(filled, answer.displayName);
  }
  if (!transaction.commit(error)) return false;
  store_.noteWrite(answer.table.oid);
  return true;
}

}  // namespace host::server
