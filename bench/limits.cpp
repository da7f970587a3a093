#include "bench/limits.h"

#include <sqlite3.h>

#include <QDir>
#include <stdexcept>

namespace bench {

QList<SearchMix> searchMixes() {
  QList<SearchMix> mixes;
  mixes << SearchMix{QStringLiteral("no criterion"), {}, 0, 0, {}, {}, {}};
  mixes << SearchMix{QStringLiteral("title SILICONE"), QStringLiteral("SILICONE"), 0, 0, {}, {}, {}};
  mixes << SearchMix{QStringLiteral("1985-1994 + title IMPLANT"), QStringLiteral("IMPLANT"), 85, 94, {}, {}, {}};
  mixes << SearchMix{QStringLiteral("title+manuf+keyword+name"),
                     QStringLiteral("SILICONE"),
                     0,
                     0,
                     QStringLiteral("DC"),
                     QStringLiteral("RUPTURE"),
                     QStringLiteral("SMITH")};
  return mixes;
}

namespace {

void check(int result, sqlite3* db, const char* what) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

QString file(const QString& directory, const char* name) {
  return QDir(directory).absoluteFilePath(QString::fromLatin1(name));
}

}  // namespace

QList<qint64> limitIds(const QString& directory, const SearchMix& mix) {
  sqlite3* db = nullptr;
  const QByteArray mainPath = file(directory, "TAVOMAIN.DB").toUtf8();
  check(sqlite3_open_v2(mainPath.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  auto attach = [&](const char* fileName, const char* schema) {
    const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS %2")
                               .arg(file(directory, fileName), QString::fromLatin1(schema))
                               .toUtf8();
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "attach");
  };
  attach("TAVOMANU.DB", "manu");
  attach("TAVOKEYS.DB", "keys");
  attach("TAVONAME.DB", "names");

  QStringList conditions;
  QList<QByteArray> parameters;
  if (!mix.title.isEmpty()) {
    conditions << QStringLiteral("m.Title LIKE ?");
    parameters << ("%" + mix.title.toUtf8() + "%");
  }
  if (mix.startYear > 0) {
    // Full years: a dated document (valid month and day) whose year lies in the range.
    // Full years: a dated document whose year lies in the range and whose month and
    // day name a real date (a day past the month's end makes no date).
    const QString low = QString::number(1900 + mix.startYear);
    const QString high = QString::number(1900 + (mix.endYear ? mix.endYear : mix.startYear));
    conditions << QStringLiteral("m.DateYear BETWEEN ") + low + QStringLiteral(" AND ") + high +
                      QStringLiteral(
                          " AND coalesce(m.DateMon, 0) BETWEEN 0 AND 12 AND (coalesce(m.DateMon, 0) = 0 OR "
                          "coalesce(m.DateDay, 0) = 0 OR "
                          "CAST(strftime('%d', date(printf('%04d-%02d-01', m.DateYear, m.DateMon), "
                          "'+' || (m.DateDay - 1) || ' days')) AS INTEGER) = m.DateDay)");
  }
  if (!mix.manufacturer.isEmpty()) {
    conditions << QStringLiteral(
        "EXISTS (SELECT 1 FROM manu.records d WHERE d.ID = m.ID AND d.MfgAbbrev = ? COLLATE NOCASE)");
    parameters << mix.manufacturer.toUtf8();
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
  QString sql = QStringLiteral("SELECT m.ID FROM main.records m");
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY m.ID");

  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  check(sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr), db, "prepare");
  for (int i = 0; i < parameters.size(); ++i) {
    sqlite3_bind_text(statement, i + 1, parameters[i].constData(), static_cast<int>(parameters[i].size()),
                      SQLITE_TRANSIENT);
  }
  QList<qint64> ids;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) ids << sqlite3_column_int64(statement, 0);
  check(result, db, "step");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ids;
}

}  // namespace bench
