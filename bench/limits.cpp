/*
 * Turns each search mix into a single SQL statement over the catalogue's table files, to give the
 * search a baseline time and a reference answer. searchMixes supplies the mixes; runLimit builds
 * the WHERE clause from the criteria that are set and stores the matching IDs in limit.db in the
 * answer folder. limitIds reads that file back afterwards, so a runLimit on the same folder has to
 * come first. SQLite errors passed to check become exceptions carrying the engine's message.
 */
#include "bench/limits.h"

#include <sqlite3.h>

#include <QDir>
#include <stdexcept>

namespace bench {

// A field left at its default adds no condition, so the first mix selects every document. Years
// are given as two digits, counted from 1900.
QList<SearchMix> searchMixes() {
  const auto mix = [](const char* name) {
    SearchMix m;
    m.name = QString::fromLatin1(name);
    return m;
  };
  QList<SearchMix> mixes;
  mixes << mix("no criterion");
  SearchMix title = mix("title SILICONE");
  title.title = QStringLiteral("SILICONE");
  mixes << title;
  SearchMix range = mix("1985-1994 alone");
  range.startYear = 85;
  range.endYear = 94;
  mixes << range;
  SearchMix rangeTitle = mix("1985-1994 + title IMPLANT");
  rangeTitle.title = QStringLiteral("IMPLANT");
  rangeTitle.startYear = 85;
  rangeTitle.endYear = 94;
  mixes << rangeTitle;
  SearchMix manufacturers = mix("manufacturers BM, DC, MG");
  manufacturers.manufacturers = {QStringLiteral("BM"), QStringLiteral("DC"), QStringLiteral("MG")};
  mixes << manufacturers;
  SearchMix name = mix("name SMITH");
  name.name_ = QStringLiteral("SMITH");
  mixes << name;
  SearchMix four = mix("title+manuf+keyword+name");
  four.title = QStringLiteral("SILICONE");
  four.manufacturers = {QStringLiteral("DC")};
  four.keyword = QStringLiteral("RUPTURE");
  four.name_ = QStringLiteral("SMITH");
  mixes << four;
  return mixes;
}

namespace {

// SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass along with SQLITE_OK.
void check(int result, sqlite3* db, const char* what) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

QString file(const QString& directory, const char* name) {
  return QDir(directory).absoluteFilePath(QString::fromLatin1(name));
}

}  // namespace

// The old answer table is dropped first, because limit.db is reused from run to run and CREATE
// TABLE fails on a name that exists.
void runLimit(const QString& directory, const SearchMix& mix, const QString& answerFolder) {
  sqlite3* db = nullptr;
  const QByteArray answerPath = file(answerFolder, "limit.db").toUtf8();
  check(sqlite3_open_v2(answerPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
  // A scratch file, as the search's work tables are: no journal, no sync.
  check(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; DROP TABLE IF EXISTS answer", nullptr,
                     nullptr, nullptr),
        db, "prepare the answer");
  auto attach = [&](const char* fileName, const char* schema) {
    const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS %2")
                               .arg(file(directory, fileName), QString::fromLatin1(schema))
                               .toUtf8();
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "attach");
  };
  // Every table file keeps its rows in a table called records, so the schema name given here is
  // what tells the four apart in the statement.
  attach("TAVOMAIN.DB", "docs");
  attach("TAVOMANU.DB", "manu");
  attach("TAVOKEYS.DB", "keys");
  attach("TAVONAME.DB", "names");

  QStringList conditions;
  // Values in the order of the question marks in conditions; a new criterion must append to both
  // lists in step.
  QList<QByteArray> parameters;
  if (!mix.title.isEmpty()) {
    // A substring match: SILICONE is bound as %SILICONE%, and LIKE ignores the case of ASCII
    // letters.
    conditions << QStringLiteral("m.Title LIKE ?");
    parameters << ("%" + mix.title.toUtf8() + "%");
  }
  if (mix.startYear > 0) {
    // Full years: a dated document (valid month and day) whose year lies in the range.
    // Full years: a dated document whose year lies in the range and whose month and
    // day name a real date (a day past the month's end makes no date).
    const QString low = QString::number(1900 + mix.startYear);
    // Without an end year the range is the start year alone: 85 and 0 give 1985 to 1985, 85 and 94
    // give 1985 to 1994.
    const QString high = QString::number(1900 + (mix.endYear ? mix.endYear : mix.startYear));
    // A missing or zero month or day passes. Otherwise the day is added to the first of the month
    // and must come back unchanged: 31 April becomes 1 April plus 30 days, which is 1 May, and 1
    // is not 31, so the document is left out.
    conditions << QStringLiteral("m.DateYear BETWEEN ") + low + QStringLiteral(" AND ") + high +
                      QStringLiteral(
                          " AND coalesce(m.DateMon, 0) BETWEEN 0 AND 12 AND (coalesce(m.DateMon, 0) = 0 OR "
                          "coalesce(m.DateDay, 0) = 0 OR "
                          "CAST(strftime('%d', date(printf('%04d-%02d-01', m.DateYear, m.DateMon), "
                          "'+' || (m.DateDay - 1) || ' days')) AS INTEGER) = m.DateDay)");
  }
  if (!mix.manufacturers.isEmpty()) {
    QStringList marks;
    for (const QString& manufacturer : mix.manufacturers) {
      marks << QStringLiteral("?");
      parameters << manufacturer.toUtf8();
    }
    // Any one of the manufacturers is enough. EXISTS yields a document once however many of its
    // detail rows match, where a join would repeat its ID.
    conditions << QStringLiteral(
                      "EXISTS (SELECT 1 FROM manu.records d WHERE d.ID = m.ID AND d.MfgAbbrev COLLATE NOCASE IN (%1))")
                      .arg(marks.join(QStringLiteral(", ")));
  }
  if (!mix.keyword.isEmpty()) {
    conditions << QStringLiteral(
        "EXISTS (SELECT 1 FROM keys.records d WHERE d.ID = m.ID AND d.KeyWord = ? COLLATE NOCASE)");
    parameters << mix.keyword.toUtf8();
  }
  if (!mix.name_.isEmpty()) {
    conditions << QStringLiteral("EXISTS (SELECT 1 FROM names.records d WHERE d.ID = m.ID AND d.Name LIKE ?)");
    parameters << ("%" + mix.name_.toUtf8() + "%");
  }
  QString sql = QStringLiteral("CREATE TABLE answer AS SELECT m.ID FROM docs.records m");
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY m.ID");

  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  check(sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr), db, "prepare");
  for (int i = 0; i < parameters.size(); ++i) {
    // SQLite numbers parameters from 1, the list from 0.
    sqlite3_bind_text(statement, i + 1, parameters[i].constData(), static_cast<int>(parameters[i].size()),
                      SQLITE_TRANSIENT);
  }
  // One step carries out the whole CREATE TABLE AS, since the statement returns no rows.
  check(sqlite3_step(statement), db, "step");
  // Finalized before the close, which SQLite refuses while a statement is still open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

QList<qint64> limitIds(const QString& answerFolder) {
  sqlite3* db = nullptr;
  const QByteArray answerPath = file(answerFolder, "limit.db").toUtf8();
  // Opened read-only without the create flag, so a missing limit.db is an error and not an empty
  // answer.
  check(sqlite3_open_v2(answerPath.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT ID FROM answer ORDER BY ID", -1, &statement, nullptr), db, "prepare");
  QList<qint64> ids;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) ids << sqlite3_column_int64(statement, 0);
  // The loop ends on any result but a row; this tells the normal end from a failed read, which
  // would otherwise pass for a shorter list.
  check(result, db, "step");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ids;
}

}  // namespace bench
