#include "storedasis.h"

#include <sqlite3.h>

#include "host/session.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"

namespace host::testing {

namespace {

bool storeInFolder(const QString& table, qint64 id, int month, int day, int year, QString* error) {
  bool exists = false;
  const QByteArray path = Session::current().resolveTable(table, &exists).toLocal8Bit();
  if (!exists) {
    *error = QStringLiteral("no table ") + table;
    return false;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "UPDATE records SET DateMon = ?, DateDay = ?, DateYear = ? WHERE ID = ?", -1,
                               &statement, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(statement, 1, month);
    sqlite3_bind_int(statement, 2, day);
    sqlite3_bind_int(statement, 3, year);
    sqlite3_bind_int64(statement, 4, id);
    ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
  }
  if (!ok) *error = QStringLiteral("cannot write the date of %1 in %2: %3").arg(id).arg(table, sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ok;
}

bool storeOnServer(server::ServerStore& store, const QString& table, qint64 id, int month, int day, int year,
                   QString* error) {
  server::ResolvedTable resolved;
  Status why;
  if (!store.resolve(table, &resolved, &why)) {
    *error = why.message();
    return false;
  }
  server::Connection& connection = store.connection();
  const server::Result updated =
      connection.query(QStringLiteral("UPDATE %1 SET %2 = $1, %3 = $2, %4 = $3 WHERE %5 = $4")
                           .arg(resolved.qualified, connection.quoteIdentifier(QStringLiteral("DateMon")),
                                connection.quoteIdentifier(QStringLiteral("DateDay")),
                                connection.quoteIdentifier(QStringLiteral("DateYear")),
                                connection.quoteIdentifier(QStringLiteral("ID"))),
                       {qint64(month), qint64(day), qint64(year), id});
  if (!updated.isOk() || updated.affectedRows() != 1) {
    *error = QStringLiteral("cannot write the date of %1 in %2: %3").arg(id).arg(table, updated.status().message());
    return false;
  }
  return true;
}

}  // namespace

bool storeDateAsIs(const QString& table, qint64 id, int month, int day, int year, QString* error) {
  if (auto* store = dynamic_cast<server::ServerStore*>(&currentStore()))
    return storeOnServer(*store, table, id, month, day, year, error);
  return storeInFolder(table, id, month, day, year, error);
}

}  // namespace host::testing
