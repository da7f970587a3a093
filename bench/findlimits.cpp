#include "bench/findlimits.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

#include "host/fulltext/indexfields.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/folderfulltext.h"
#include "host/store/server/connection.h"

namespace bench {

namespace {

const char* const kCoveredTables[] = {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB", "MANULIST.DB"};

[[noreturn]] void fail(const QString& what, const host::Status& why) {
  throw std::runtime_error((what + QStringLiteral(": ") + why.message()).toStdString());
}

class FolderLimit final : public FindLimit {
 public:
  explicit FolderLimit(const QString& folder) : folder_(folder) {
    host::Status why;
    if (!index_.open(QDir(folder).filePath(QStringLiteral("FULLTEXT.IDX")), host::Database::Mode::ReadOnly, &why))
      fail(QStringLiteral("open the index file"), why);
    // The proximity limits check pre/N's order and w/N's distance with the index's
    // own NEAR check: FTS5's NEAR alone neither orders nor counts as the index does.
    if (!host::registerNearFunction(index_, &why)) fail(QStringLiteral("register quennet_near"), why);
    QStringList weights;
    for (const auto& field : host::fulltext::indexFields()) weights << QString::number(field.weight);
    bm25_ = QStringLiteral("bm25(words, %1)").arg(weights.join(QStringLiteral(", ")));
  }

  qint64 count(const FindQuery& query) override {
    host::Statement statement(
        index_, QStringLiteral("SELECT count(*) FROM words%1 WHERE %2").arg(query.folderJoin, where(query)));
    bind(statement, query);
    if (!statement.step()) fail(QStringLiteral("the count limit of ") + query.name, index_.lastStatus());
    return statement.integer(0);
  }

  QList<qint64> ranked(const FindQuery& query, int rows) override {
    host::Statement statement(
        index_, QStringLiteral("SELECT words.rowid FROM words%1 WHERE %2 ORDER BY %3, words.rowid LIMIT %4")
                    .arg(query.folderJoin, where(query), bm25_)
                    .arg(rows));
    bind(statement, query);
    QList<qint64> ids;
    while (statement.step()) ids << statement.integer(0);
    if (!statement.done()) fail(QStringLiteral("the ranked limit of ") + query.name, index_.lastStatus());
    return ids;
  }

  void sizes(qint64* index, qint64* covered) override {
    *index = QFileInfo(QDir(folder_).filePath(QStringLiteral("FULLTEXT.IDX"))).size();
    *covered = 0;
    for (const char* table : kCoveredTables) *covered += QFileInfo(QDir(folder_).filePath(QLatin1String(table))).size();
  }

 private:
  static QString where(const FindQuery& query) {
    const QString match =
        query.matchTerms.isEmpty()
            ? QStringLiteral("words MATCH ?")
            : QStringLiteral(
                  "words MATCH (SELECT group_concat('\"' || term || '\"', ' OR ') FROM terms WHERE term GLOB ?)");
    return match + QLatin1Char(' ') + query.folderWhere;
  }
  static void bind(host::Statement& statement, const FindQuery& query) {
    if (!statement.isValid()) throw std::runtime_error(("cannot prepare the limit of " + query.name).toStdString());
    statement.bind(1, query.matchTerms.isEmpty() ? query.match : query.matchTerms);
  }

  QString folder_;
  host::Database index_;
  QString bm25_;
};

class ServerLimit final : public FindLimit {
 public:
  explicit ServerLimit(const QString& schema) {
    host::Status why;
    if (!db_.open(benchServer(), &why)) fail(QStringLiteral("reach the bench server"), why);
    schema_ = db_.quoteIdentifier(schema);
    // Each field's letter, for a pattern's words (findqueries.cpp tags them alike).
    QStringList tags;
    for (int field = 0; field < host::fulltext::kIndexFieldCount; ++field)
      tags << QStringLiteral("(%1, '%2')").arg(field).arg(QChar(u'a' + field));
    tags_ = tags.join(QStringLiteral(", "));
  }

  qint64 count(const FindQuery& query) override {
    const host::server::Result result =
        db_.query(QStringLiteral("SELECT count(*) FROM %1.quennet_fulltext f, %2 WHERE f.words @@ q.q %3")
                      .arg(schema_, tsquery(query), query.serverWhere),
                  {parameter(query)});
    if (!result.isOk()) fail(QStringLiteral("the count limit of ") + query.name, result.status());
    return result.integer(0, 0);
  }

  QList<qint64> ranked(const FindQuery& query, int rows) override {
    const host::server::Result result = db_.query(
        QStringLiteral("SELECT f.id FROM %1.quennet_fulltext f, %2 WHERE f.words @@ q.q %3 "
                       "ORDER BY pg_catalog.ts_rank('{0.1, 0.3, 0.6, 1.0}'::real[], f.words, %4) DESC, f.id LIMIT %5")
            .arg(schema_, tsquery(query), query.serverWhere,
                 query.tsRank.isEmpty() ? QStringLiteral("q.q") : QStringLiteral("$2::tsquery"))
            .arg(rows),
        query.tsRank.isEmpty() ? QVariantList{parameter(query)} : QVariantList{parameter(query), query.tsRank});
    if (!result.isOk()) fail(QStringLiteral("the ranked limit of ") + query.name, result.status());
    QList<qint64> ids;
    for (int row = 0; row < result.rowCount(); ++row) ids << result.integer(row, 0);
    return ids;
  }

  void sizes(qint64* index, qint64* covered) override {
    QStringList tables;
    for (const char* table : kCoveredTables)
      tables << QStringLiteral("coalesce(pg_total_relation_size(to_regclass('%1.%2')), 0)")
                    .arg(schema_,
                         db_.quoteIdentifier(QLatin1String(table)).replace(QLatin1Char('\''), QStringLiteral("''")));
    const host::server::Result result =
        db_.query(QStringLiteral("SELECT pg_total_relation_size('%1.quennet_fulltext') + "
                                 "pg_total_relation_size('%1.quennet_fulltext_words'), %2")
                      .arg(schema_, tables.join(QStringLiteral(" + "))));
    if (!result.isOk()) fail(QStringLiteral("the index's size"), result.status());
    *index = result.integer(0, 0);
    *covered = result.integer(0, 1);
  }

 private:
  // The tsquery as a one-row FROM item q(q): the text given, or the words of the
  // vocabulary a pattern matches, tagged for every field, field by field.
  QString tsquery(const FindQuery& query) const {
    if (query.tsTerms.isEmpty()) return QStringLiteral("(SELECT $1::tsquery) q(q)");
    return QStringLiteral(
               "(SELECT string_agg(quote_literal(t.tag || w.word), ' | ' ORDER BY t.field, w.word)::tsquery "
               "FROM %1.quennet_fulltext_words w, (VALUES %2) t(field, tag) WHERE w.word LIKE $1) q(q)")
        .arg(schema_, tags_);
  }
  static QString parameter(const FindQuery& query) { return query.tsTerms.isEmpty() ? query.tsquery : query.tsTerms; }

  host::server::Connection db_;
  QString schema_, tags_;
};

}  // namespace

std::unique_ptr<FindLimit> FindLimit::on(const Catalogue& catalogue) {
  if (catalogue.onServer()) return std::make_unique<ServerLimit>(catalogue.schema);
  return std::make_unique<FolderLimit>(catalogue.folder);
}

}  // namespace bench
