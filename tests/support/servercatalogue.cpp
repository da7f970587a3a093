/*
 * Gives a test a pair of schemas on the test server, the second named like the first with _priv
 * appended, and makes a store on them the current one. open() creates the pair and then goes
 * through attach(), which also works alone on schemas that exist. close() takes the store away and
 * drops the pair if this object is marked as its maker.
 */
#include "servercatalogue.h"

#include <QUuid>

#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"

namespace host::testing {

namespace {

QString target() { return qEnvironmentVariable("QUENNET_TEST_SERVER"); }

}  // namespace

ServerCatalogue::ServerCatalogue() = default;

ServerCatalogue::~ServerCatalogue() { close(); }

bool ServerCatalogue::serverRuns() { return !target().isEmpty(); }

bool ServerCatalogue::open(Status* error, const QString& schema) {
  // With no name given, t_ and the first 12 hex digits of a new UUID keep runs on one server
  // apart.
  const QString name =
      schema.isEmpty() ? QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)) : schema;
  if (!server::ServerStore::createCatalogue(target(), name, qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM"), error))
    return false;
  made_ = true;
  schema_ = name;
  return attach(name, error);
}

bool ServerCatalogue::attach(const QString& schema, Status* error, bool dropBoth) {
  if (dropBoth) made_ = true;
  auto store = std::make_unique<server::ServerStore>();
  if (!store->open(target(), schema, schema + QStringLiteral("_priv"), error)) return false;
  schema_ = schema;
  store_ = std::move(store);
  setCurrentStore(store_.get());
  return true;
}

void ServerCatalogue::close() {
  if (!store_) return;
  // The current store is a raw pointer into store_, so it is cleared before the store is
  // destroyed.
  setCurrentStore(nullptr);
  store_.reset();
  if (!made_) return;
  made_ = false;
  drop({schema_, schema_ + QStringLiteral("_priv")});
}

QStringList ServerCatalogue::chooseProgramSchemas(const QString& prefix) {
  // Only names are chosen here: prefix "app" gives app_ plus 12 hex digits, and programs started
  // later inherit both variables.
  const QString schema = prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
  const QString privateSchema = schema + QStringLiteral("_priv");
  qputenv("QUENNET_SCHEMA", schema.toUtf8());
  qputenv("QUENNET_PRIVATE_SCHEMA", privateSchema.toUtf8());
  return {schema, privateSchema};
}

void ServerCatalogue::drop(const QStringList& schemas) {
  server::Connection connection;
  Status why;
  if (!connection.open(target(), &why)) return;
  // A connection of the test's own process still in a transaction on one of the
  // tables must not make the drop wait for ever.
  QString sql = QStringLiteral("SET lock_timeout = '10s';");
  for (const QString& schema : schemas)
    sql += QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;").arg(connection.quoteIdentifier(schema));
  connection.exec(sql);
}

}  // namespace host::testing
