#include "host/store/server/serverfulltext.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include "host/store/server/connection.h"
#include "host/store/server/fulltextlexemes.h"
#include "host/store/server/fulltextquery.h"
#include "host/store/server/fulltextwriter.h"
#include "host/store/server/serverstore.h"
#include "host/store/server/transaction.h"

namespace host::server {

namespace {

constexpr int kBatch = 5000;
// The parallel workers a search asks for (the server's default is two).
constexpr int kSearchWorkers = 4;

QString idArray(const QVector<qint64>& ids, qsizetype from, qsizetype count) {
  QStringList numbers;
  for (qsizetype i = from; i < from + count && i < ids.size(); ++i) numbers << QString::number(ids[i]);
  return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

Status stopped() {
  return {StatusCode::Io, QStringLiteral("The full-text index was not brought up to date: stopped; it is as it was")};
}

}  // namespace

ServerFullText::ServerFullText(ServerStore& store)
    : store_(store), connection_(store.connection()), schema_(store.connection(), store.schema()) {}

bool ServerFullText::fail(const Result& result, Status* error) {
  *error = result.status();
  return false;
}

bool ServerFullText::examine(const FullTextSources& sources, bool thorough, FullTextState* state, Status* error) {
  *state = {};
  bool any = false, all = false;
  if (!schema_.objectsPresent(&any, &all, error)) return false;
  if (!any) return true;  // Missing
  state->kind = FullTextState::Kind::Outdated;
  if (!all) return true;
  const Result recorded = connection_.query(
      QStringLiteral(
          "SELECT (SELECT value FROM %1 WHERE name = 'tables'), (SELECT value FROM %1 WHERE name = 'build'), "
          "(SELECT count(DISTINCT id) FROM %2), (SELECT count(*) FROM %2 WHERE id IS NULL)")
          .arg(schema_.object("quennet_fulltext_state"), schema_.object("quennet_fulltext_marks")));
  if (!recorded.isOk()) return fail(recorded, error);
  if (recorded.isNull(0, 1) || recorded.text(0, 0) != sources.oids() || recorded.integer(0, 3) > 0) return true;
  bool inPlace = false;
  if (!schema_.triggersInPlace(sources, &inPlace, error)) return false;
  if (!inPlace) return true;
  if (thorough) {
    // Every document has its row, and no row is left of one that is gone.
    const Result rows = connection_.query(
        QStringLiteral("SELECT (SELECT count(*) FROM %1 WHERE %3 IS NOT NULL) <> (SELECT count(*) FROM %2) "
                       "OR EXISTS (SELECT 1 FROM %2 f WHERE NOT EXISTS (SELECT 1 FROM %1 m WHERE m.%3 = f.id))")
            .arg(sources.main.qualified, schema_.object("quennet_fulltext"),
                 connection_.quoteIdentifier(fulltext::catalogueSource().keyField)));
    if (!rows.isOk()) return fail(rows, error);
    // Marks waiting may account for the difference; only a current index must match.
    if (rows.boolean(0, 0) && recorded.integer(0, 2) == 0) return true;
  }
  state->waiting = recorded.integer(0, 2);
  state->kind = state->waiting ? FullTextState::Kind::Behind : FullTextState::Kind::Current;
  return true;
}

bool ServerFullText::state(FullTextState* state, Status* error) {
  FullTextSources sources;
  return findFullTextSources(store_, &sources, error) && examine(sources, true, state, error);
}

bool ServerFullText::runAsOwner(const QString& sql, Status* error) {
  const Result owner = connection_.query(
      QStringLiteral("SELECT value, pg_catalog.pg_has_role(current_user, value, 'MEMBER') AND value <> current_user "
                     "FROM %1.quennet_catalogue c JOIN pg_catalog.pg_roles r ON r.rolname = c.value "
                     "WHERE c.name = 'owner_role'")
          .arg(connection_.quoteIdentifier(store_.schema())));
  if (!owner.isOk()) return fail(owner, error);
  const bool actAs = owner.rowCount() == 1 && owner.boolean(0, 1);
  QString statements = sql;
  if (actAs)
    statements = QStringLiteral("SET LOCAL ROLE %1;").arg(connection_.quoteIdentifier(owner.text(0, 0))) + sql +
                 QStringLiteral("SET LOCAL ROLE NONE;");
  if (connection_.exec(statements)) return true;
  const Status refused = connection_.lastError();
  if (refused.code() != StatusCode::ReadOnly) {
    *error = refused;
    return false;
  }
  *error = {StatusCode::ReadOnly,
            QStringLiteral("Building the full-text index needs the catalogue's owner role%1, which role %2 is not: %3")
                .arg(owner.rowCount() ? QStringLiteral(" (%1)").arg(owner.text(0, 0)) : QString(), connection_.role(),
                     refused.message())};
  return false;
}

bool ServerFullText::readDocuments(const FullTextSources& sources, const QVector<qint64>& ids,
                                   const std::function<bool(const QList<fulltext::DocumentText>&)>& fn, Status* error) {
  const QString sql =
      schema_.documentsSql(sources, QStringLiteral("m.%1 = ANY($1::bigint[])")
                                        .arg(connection_.quoteIdentifier(fulltext::catalogueSource().keyField)));
  for (qsizetype from = 0; from < ids.size(); from += kBatch) {
    const Result rows = connection_.query(sql, {idArray(ids, from, kBatch)});
    if (!rows.isOk()) return fail(rows, error);
    QList<fulltext::DocumentText> documents(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) readDocument(rows, row, &documents[row]);
    if (!fn(documents)) return false;
  }
  return true;
}

bool ServerFullText::build(const FullTextSources& sources, const FullTextProgress& progress, Status* error) {
  bool any = false, all = false;
  if (!schema_.objectsPresent(&any, &all, error)) return false;
  bool inPlace = false;
  if (all && !schema_.triggersInPlace(sources, &inPlace, error)) return false;
  QString ddl;
  if (!all) {
    // Missing, or a part of it lost: made again whole.
    ddl = QStringLiteral("DROP TABLE IF EXISTS %1, %2, %3, %4;")
              .arg(schema_.object("quennet_fulltext_state"), schema_.object("quennet_fulltext"),
                   schema_.object("quennet_fulltext_marks"), schema_.object("quennet_fulltext_words")) +
          schema_.objectsSql();
  }
  if (!all || !inPlace) ddl += schema_.triggersSql(sources);
  if (!ddl.isEmpty() && !runAsOwner(ddl, error)) return false;

  // Every change committed before the documents are read below is in them.
  const QString emptied = QStringLiteral("DELETE FROM %1; TRUNCATE %2, %3; DELETE FROM %4;")
                              .arg(schema_.object("quennet_fulltext_marks"), schema_.object("quennet_fulltext"),
                                   schema_.object("quennet_fulltext_words"), schema_.object("quennet_fulltext_state"));
  if (!connection_.exec(emptied)) {
    *error = connection_.lastError();
    return false;
  }
  // The GIN index is made after the rows when this role may act as the table's
  // owner: filled row by row it took two thirds of the build's time.
  const Result owns = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_has_role(relowner, 'USAGE') FROM pg_catalog.pg_class WHERE oid = "
                     "pg_catalog.to_regclass($1)"),
      {schema_.object("quennet_fulltext")});
  if (!owns.isOk()) return fail(owns, error);
  const bool indexAfter = owns.rowCount() == 1 && owns.boolean(0, 0);
  if (indexAfter && !connection_.exec(QStringLiteral("SET LOCAL jit = off; SET LOCAL maintenance_work_mem = '256MB';"
                                                     "DROP INDEX %1.quennet_fulltext_words_gin")
                                          .arg(connection_.quoteIdentifier(store_.schema())))) {
    *error = connection_.lastError();
    return false;
  }
  const QString key = connection_.quoteIdentifier(fulltext::catalogueSource().keyField);
  const Result total = connection_.query(
      QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL").arg(sources.main.qualified, key));
  if (!total.isOk()) return fail(total, error);
  const qint64 documents = total.integer(0, 0);
  if (progress && !progress(0, documents)) {
    *error = stopped();
    return false;
  }
  if (!connection_.exec(QStringLiteral("DECLARE quennet_fulltext_build NO SCROLL CURSOR FOR ") +
                        schema_.documentsSql(sources, QStringLiteral("true")))) {
    *error = connection_.lastError();
    return false;
  }
  FullTextWriter writer(connection_, schema_, true);
  qint64 done = 0;
  for (;;) {
    const Result rows = connection_.query(QStringLiteral("FETCH %1 FROM quennet_fulltext_build").arg(kBatch));
    if (!rows.isOk()) return fail(rows, error);
    if (rows.rowCount() == 0) break;
    QList<fulltext::DocumentText> batch(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) readDocument(rows, row, &batch[row]);
    if (!writer.write(batch, error)) return false;
    done += batch.size();
    if (progress && !progress(done, qMax(documents, done))) {
      *error = stopped();
      return false;
    }
  }
  if (!connection_.exec(QStringLiteral("CLOSE quennet_fulltext_build")) || !writer.finish(error)) {
    if (error->isOk()) *error = connection_.lastError();
    return false;
  }
  if (indexAfter && !connection_.exec(QStringLiteral("CREATE INDEX quennet_fulltext_words_gin ON %1 USING gin (words)")
                                          .arg(schema_.object("quennet_fulltext")))) {
    *error = connection_.lastError();
    return false;
  }
  const QString build = QString::number(QRandomGenerator::global()->generate64(), 16);
  const Result recorded =
      connection_.query(QStringLiteral("INSERT INTO %1(name, value) VALUES ('build', $1), ('tables', $2)")
                            .arg(schema_.object("quennet_fulltext_state")),
                        {build, sources.oids()});
  if (!recorded.isOk()) return fail(recorded, error);
  // The planner's figures for the new rows.
  connection_.execQuietly(QStringLiteral("ANALYZE %1").arg(schema_.object("quennet_fulltext")));
  return true;
}

bool ServerFullText::takeIn(const FullTextSources& sources, const FullTextProgress& progress, Status* error) {
  // Deleted and read in one statement: a mark committed after it stays for next time,
  // and every change whose mark is taken here is seen by the reads below.
  const Result marks =
      connection_.query(QStringLiteral("DELETE FROM %1 RETURNING id").arg(schema_.object("quennet_fulltext_marks")));
  if (!marks.isOk()) return fail(marks, error);
  QSet<qint64> marked;
  for (int row = 0; row < marks.rowCount(); ++row) {
    if (marks.isNull(row, 0)) return build(sources, progress, error);
    marked.insert(marks.integer(row, 0));
  }
  QVector<qint64> ids(marked.begin(), marked.end());
  std::sort(ids.begin(), ids.end());
  FullTextWriter writer(connection_, schema_, false);
  for (qsizetype from = 0; from < ids.size(); from += kBatch) {
    const Result removed = connection_.query(
        QStringLiteral("DELETE FROM %1 WHERE id = ANY($1::bigint[])").arg(schema_.object("quennet_fulltext")),
        {idArray(ids, from, kBatch)});
    if (!removed.isOk()) return fail(removed, error);
  }
  qint64 done = 0;
  return readDocuments(
      sources, ids,
      [&](const QList<fulltext::DocumentText>& documents) {
        if (!writer.write(documents, error)) return false;
        done += kBatch;
        if (progress && !progress(qMin<qint64>(done, ids.size()), ids.size())) {
          *error = stopped();
          return false;
        }
        return true;
      },
      error);
}

bool ServerFullText::update(bool whole, bool thorough, const FullTextProgress& progress, Status* error) {
  FullTextSources sources;
  if (!findFullTextSources(store_, &sources, error)) return false;
  if (!whole) {
    FullTextState now;
    if (!examine(sources, thorough, &now, error)) return false;
    if (now.kind == FullTextState::Kind::Current) return true;
  }
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  const Result locked = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quennet fulltext ' || $1))"),
      {store_.schema()});
  if (!locked.isOk()) return fail(locked, error);
  // Another process may have done it while this one waited for the lock.
  FullTextState now;
  if (!examine(sources, thorough, &now, error)) return false;
  bool done = false;
  if (whole || now.kind == FullTextState::Kind::Missing || now.kind == FullTextState::Kind::Outdated)
    done = build(sources, progress, error);
  else if (now.kind == FullTextState::Kind::Behind)
    done = takeIn(sources, progress, error);
  else
    done = true;
  if (done && transaction.commit(error)) return true;
  if (error->code() == StatusCode::ReadOnly && now.kind == FullTextState::Kind::Behind)
    *error = {StatusCode::ReadOnly,
              QStringLiteral("The full-text index is behind by %1 changed documents, and role %2 may not bring it up "
                             "to date; searching it would miss them: %3")
                  .arg(now.waiting)
                  .arg(connection_.role(), error->message())};
  else if (error->code() == StatusCode::ReadOnly && !whole)
    *error = {StatusCode::ReadOnly,
              QStringLiteral("The full-text index has to be built, and role %1 may not build it: %2")
                  .arg(connection_.role(), error->message())};
  return false;
}

bool ServerFullText::bringUpToDate(const FullTextProgress& progress, Status* error) {
  return update(false, true, progress, error);
}

bool ServerFullText::rebuild(const FullTextProgress& progress, Status* error) {
  return update(true, false, progress, error);
}

bool ServerFullText::search(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits,
                            Status* error) {
  *hits = {};
  if (!update(false, false, {}, error)) return false;
  FullTextQuery translator(connection_, schema_.object("quennet_fulltext_words"));
  FullTextCondition condition;
  if (!translator.translate(query, &condition, error)) return false;
  // The hits are sorted inside the subquery, each worker sorting its share with the
  // key made as it reads and keeping (id, key) only; the count's window over them
  // keeps their order. Sorted above the window, the sort key was made after it and
  // the window held every hit's words (it spilled to disk); an ORDER BY repeated
  // outside puts the whole sort above the workers (docs/performance.md, "Find
  // Anywhere on the server").
  QString key = QStringLiteral("NULL::real");
  QString orderBy = QStringLiteral("f.id");
  if (limit != 0 && order == FullTextOrder::Rank && !condition.rank.isEmpty()) {
    condition.parameters << condition.rank;
    key = QStringLiteral("pg_catalog.ts_rank('%1'::real[], f.words, $%2::tsquery)")
              .arg(rankWeights())
              .arg(condition.parameters.size());
    orderBy = QStringLiteral("key DESC, f.id");
  } else if (order == FullTextOrder::Date) {
    key = QStringLiteral("f.day");
    orderBy = QStringLiteral("f.day IS NULL, f.day, f.id");
  }
  const QString from = QStringLiteral("FROM %1 f WHERE %2").arg(schema_.object("quennet_fulltext"), condition.where);
  // Every hit's row is read (a GIN index answers no count alone): more workers
  // than the server's default two share the reading and the ranking. The server's
  // own max_parallel_workers still bounds them.
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  if (!connection_.exec(QStringLiteral("SET LOCAL max_parallel_workers_per_gather = %1").arg(kSearchWorkers))) {
    *error = connection_.lastError();
    return false;
  }
  QString sql;
  if (limit == 0)
    sql = QStringLiteral("SELECT count(*) ") + from;
  else
    sql = QStringLiteral("SELECT h.id, count(*) OVER () FROM (SELECT f.id, %1 AS key %2 ORDER BY %3) h")
              .arg(key, from, orderBy) +
          (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
  const Result found = connection_.query(sql, condition.parameters);
  if (!found.isOk()) return fail(found, error);
  if (!transaction.commit(error)) return false;
  if (limit == 0) {
    hits->count = found.integer(0, 0);
    return true;
  }
  hits->ids.reserve(found.rowCount());
  for (int row = 0; row < found.rowCount(); ++row) hits->ids << found.integer(row, 0);
  hits->count = found.rowCount() ? found.integer(0, 1) : 0;
  return true;
}

bool ServerFullText::documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out, Status* error) {
  out->clear();
  FullTextSources sources;
  if (!findFullTextSources(store_, &sources, error)) return false;
  QHash<qint64, fulltext::DocumentText> found;
  if (!readDocuments(
          sources, ids,
          [&](const QList<fulltext::DocumentText>& documents) {
            for (const fulltext::DocumentText& document : documents) found.insert(document.id, document);
            return true;
          },
          error))
    return false;
  for (const qint64 id : ids)
    if (const auto it = found.constFind(id); it != found.constEnd()) out->append(*it);
  return true;
}

}  // namespace host::server
