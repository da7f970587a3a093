#include "host/tables/storechoice.h"

#include <QDir>

#include "host/session.h"
#include "host/store/server/connectiontarget.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/internal/sessionserverstore.h"

namespace host {

namespace {

std::unique_ptr<server::ServerStore>& serverStore() {
  static std::unique_ptr<server::ServerStore> store;
  return store;
}

QString& catalogueName() {
  static QString name;
  return name;
}

QString schemaName() {
  const QString chosen = qEnvironmentVariable("QUENNET_SCHEMA");
  return chosen.isEmpty() ? QString::fromLatin1(server::ServerStore::kDefaultSchema) : chosen;
}

}  // namespace

bool isServerCatalogue(const QString& catalogue) { return server::isServerTarget(catalogue.trimmed()); }

bool openServerCatalogue(const QString& catalogue, Status* error) {
  auto store = std::make_unique<server::ServerStore>();
  // A failed open returns before anything shared changes, so the session keeps its store and
  // catalogue name.
  if (!store->open(catalogue.trimmed(), schemaName(), qEnvironmentVariable("QUENNET_PRIVATE_SCHEMA"), error))
    return false;
  setCurrentStore(store.get());
  // The store before it stays until the process ends: tables made on it may still be open.
  static std::vector<std::unique_ptr<server::ServerStore>> retired;
  if (serverStore()) retired.push_back(std::move(serverStore()));
  serverStore() = std::move(store);
  // This name appears in the texts returned below, so it is kept only as withoutPasswords() gives
  // it.
  catalogueName() = server::withoutPasswords(catalogue.trimmed());
  return true;
}

QString serverSchema() { return schemaName(); }

void useFolderStore() { setCurrentStore(nullptr); }

// A kept store is not enough: after useFolderStore() it still exists but is no longer the current
// one.
bool sessionOnServer() { return serverStore() && &currentStore() == serverStore().get(); }

server::ServerStore* sessionServerStore() { return sessionOnServer() ? serverStore().get() : nullptr; }

QString serverCatalogueWarning() { return sessionOnServer() ? serverStore()->rightsWarning() : QString(); }

QString serverCatalogue() { return sessionOnServer() ? catalogueName() : QString(); }

QString sessionCatalogue() {
  // The schema comes from the open store, because schemaName() reads the environment anew on each
  // call.
  if (sessionOnServer()) return QStringLiteral("%1, schema %2").arg(catalogueName(), serverStore()->schema());
  const QString folder = Session::current().workDir();
  return QDir::toNativeSeparators(folder.isEmpty() ? QDir::currentPath() : folder);
}

std::unique_ptr<StoreTableWriter> newTableWriter() { return currentStore().tableWriter(); }

}  // namespace host
