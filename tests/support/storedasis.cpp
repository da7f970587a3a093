#include "storedasis.h"

#include <sqlite3.h>

#include <QStringList>

#include "host/session.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/tcursor.h"

namespace host::testing {

namespace {

// statement names the table "%T" and takes its values at "?", in order; it must
// change exactly one record.
bool runInFolder(const QString& table, const QString& statement, const QVariantList& values, QString* error) {
  bool exists = false;
  const QByteArray path = Session::current().resolveTable(table, &exists).toLocal8Bit();
  if (!exists) {
    *error = QStringLiteral("no table ") + table;
    return false;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* prepared = nullptr;
  const QByteArray sql = QString(statement).replace(QStringLiteral("%T"), QStringLiteral("records")).toUtf8();
  bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 10000) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.constData(), -1, &prepared, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < values.size(); ++i) {
    const QVariant& value = values[i];
    if (value.isNull())
      sqlite3_bind_null(prepared, i + 1);
    else if (value.typeId() == QMetaType::QString)
      sqlite3_bind_text(prepared, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
  }
  ok = ok && sqlite3_step(prepared) == SQLITE_DONE && sqlite3_changes(db) == 1;
  if (!ok) *error = QStringLiteral("cannot write %1: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(db)));
  sqlite3_finalize(prepared);
  sqlite3_close(db);
  return ok;
}

bool runOnServer(server::ServerStore& store, const QString& table, QString statement, const QVariantList& values,
                 QString* error) {
  server::ResolvedTable resolved;
  Status why;
  if (!store.resolve(table, &resolved, &why)) {
    *error = why.message();
    return false;
  }
  statement.replace(QStringLiteral("%T"), resolved.qualified);
  for (int i = 1, at = 0; (at = int(statement.indexOf(QLatin1Char('?'), at))) >= 0; ++i)
    statement.replace(at, 1, QStringLiteral("$%1").arg(i));
  const server::Result done = store.connection().query(statement, values);
  if (!done.isOk() || done.affectedRows() != 1) {
    *error = QStringLiteral("cannot write %1: %2").arg(table, done.status().message());
    return false;
  }
  return true;
}

bool runAsIs(const QString& table, const QString& statement, const QVariantList& values, QString* error) {
  if (auto* store = dynamic_cast<server::ServerStore*>(&currentStore()))
    return runOnServer(*store, table, statement, values, error);
  return runInFolder(table, statement, values, error);
}

}  // namespace

bool insertAsIs(const QString& table, const QVariantList& values, QString* error) {
  tCursor cursor;
  if (!cursor.open(table)) {
    *error = cursor.errorText();
    return false;
  }
  QStringList columns;
  for (const FieldDef& field : cursor.structure().fields) columns << QLatin1Char('"') + field.name + QLatin1Char('"');
  cursor.close();
  return runAsIs(table,
                 QStringLiteral("INSERT INTO %T (%1) VALUES (%2)")
                     .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(',')),
                 values, error);
}

bool storeDateAsIs(const QString& table, qint64 id, int month, int day, int year, QString* error) {
  return runAsIs(table,
                 QStringLiteral("UPDATE %T SET \"DateMon\" = ?, \"DateDay\" = ?, \"DateYear\" = ? WHERE \"ID\" = ?"),
                 {qint64(month), qint64(day), qint64(year), id}, error);
}

}  // namespace host::testing
