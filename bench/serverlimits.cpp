/*
 * Turns a mix of search criteria into one SQL statement, runs it on the server and reads the
 * resulting IDs back. Each criterion given adds a condition and, except for the years, its bound
 * values; the statement writes the matching IDs into a table in the private schema. serverLimitIds
 * reads that same table, so it has to follow a runServerLimit on the same catalogue.
 */
#include "bench/serverlimits.h"

#include <QStringList>
#include <QVariantList>
#include <memory>
#include <stdexcept>

#include "host/store/server/connection.h"

namespace bench {

namespace {

using host::server::Connection;
using host::server::Result;

// The bench's own connection, on the server QUENNET_BENCH_SERVER names.
Connection& connection() {
  static std::unique_ptr<Connection> opened;
  if (!opened) {
    opened = std::make_unique<Connection>();
    host::Status why;
    if (!opened->open(benchServer(), &why))
      throw std::runtime_error(("cannot reach the bench server: " + why.message()).toStdString());
  }
  return *opened;
}

// Turns a failed result into an exception whose text starts with the step that failed.
void check(const Result& result, const char* what) {
  if (!result.isOk()) throw std::runtime_error(std::string(what) + ": " + result.status().message().toStdString());
}

// Writer and reader both take the table's name from here, so they cannot drift apart.
QString answerTable(Connection& db, const Catalogue& catalogue) {
  return db.quoteIdentifier(privateSchema(catalogue, {})) + QStringLiteral(".bench_limit");
}

}  // namespace

void runServerLimit(const Catalogue& catalogue, const SearchMix& mix) {
  Connection& db = connection();
  const QString schema = db.quoteIdentifier(catalogue.schema);
  const auto table = [&](const char* name) {
    return schema + QLatin1Char('.') + db.quoteIdentifier(QLatin1String(name));
  };
  QStringList conditions;
  QVariantList values;
  // Stores the value and returns its placeholder, numbered by its place in the list: the first
  // call gives $1, the second $2. Each call must therefore end up in the statement, in whatever
  // position.
  const auto parameter = [&](const QVariant& value) {
    values << value;
    return QStringLiteral("$%1").arg(values.size());
  };
  if (!mix.title.isEmpty())
    conditions << QStringLiteral("m.\"Title\" ILIKE ") +
                      parameter(QStringLiteral("%") + mix.title + QStringLiteral("%"));
  if (mix.startYear > 0) {
    // A dated document whose year lies in the range and whose month and day name a
    // real date (a day past the month's end makes no date), as the folder's limit.
    const int low = 1900 + mix.startYear;
    const int high = 1900 + (mix.endYear ? mix.endYear : mix.startYear);
    // The order of the CASE branches matters: a month outside 1 to 12 is answered before
    // make_date, which would raise an error on it. The last day is the first of the month plus a
    // month less a day, so for February 1990 it is 28 and a day of 30 is turned down. A missing or
    // zero month or day passes.
    conditions
        << QStringLiteral(
               "m.\"DateYear\" BETWEEN %1 AND %2 AND CASE WHEN coalesce(m.\"DateMon\", 0) = 0 THEN true "
               "WHEN m.\"DateMon\" NOT BETWEEN 1 AND 12 THEN false WHEN coalesce(m.\"DateDay\", 0) = 0 THEN true "
               "ELSE m.\"DateDay\" BETWEEN 1 AND extract(day FROM make_date(m.\"DateYear\", m.\"DateMon\", 1) "
               "+ interval '1 month' - interval '1 day') END")
               .arg(low)
               .arg(high);
  }
  if (!mix.manufacturers.isEmpty()) {
    QStringList marks;
    for (const QString& manufacturer : mix.manufacturers) marks << parameter(manufacturer.toUpper());
    // EXISTS keeps one row per document even when several of its manufacturers match; a join would
    // repeat the ID.
    conditions << QStringLiteral(
                      "EXISTS (SELECT 1 FROM %1 d WHERE d.\"ID\" = m.\"ID\" AND upper(d.\"MfgAbbrev\") IN (%2))")
                      .arg(table("TAVOMANU.DB"), marks.join(QStringLiteral(", ")));
  }
  if (!mix.keyword.isEmpty())
    conditions << QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE d.\"ID\" = m.\"ID\" AND upper(d.\"KeyWord\") = %2)")
                      .arg(table("TAVOKEYS.DB"), parameter(mix.keyword.toUpper()));
  if (!mix.name_.isEmpty())
    conditions << QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE d.\"ID\" = m.\"ID\" AND d.\"Name\" ILIKE %2)")
                      .arg(table("TAVONAME.DB"), parameter(QStringLiteral("%") + mix.name_ + QStringLiteral("%")));
  QString sql = QStringLiteral("CREATE TABLE %1 AS SELECT m.\"ID\" FROM %2 m")
                    .arg(answerTable(db, catalogue), table("TAVOMAIN.DB"));
  // The conditions must hold together; a mix without criteria gets no WHERE and selects every
  // document.
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY m.\"ID\"");
  // CREATE TABLE fails on a table that exists, so the answer of the previous run has to go first.
  check(db.query(QStringLiteral("DROP TABLE IF EXISTS ") + answerTable(db, catalogue)), "drop the answer");
  check(db.query(sql, values), "the limit");
}

QList<qint64> serverLimitIds(const Catalogue& catalogue) {
  Connection& db = connection();
  // A table has no order of its own when read, so the sorting is asked for again here.
  const Result rows = db.query(QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY 1").arg(answerTable(db, catalogue)));
  check(rows, "read the answer");
  QList<qint64> ids;
  ids.reserve(rows.rowCount());
  for (int row = 0; row < rows.rowCount(); ++row) ids << rows.integer(row, 0);
  return ids;
}

}  // namespace bench
