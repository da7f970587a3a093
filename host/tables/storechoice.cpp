#include "host/tables/storechoice.h"

#include "host/store/server/connectiontarget.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"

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
  if (!store->open(catalogue.trimmed(), schemaName(), qEnvironmentVariable("QUENNET_PRIVATE_SCHEMA"), error))
    return false;
  setCurrentStore(store.get());
  // The store before it stays until the process ends: tables made on it may still be open.
  static std::vector<std::unique_ptr<server::ServerStore>> retired;
  if (serverStore()) retired.push_back(std::move(serverStore()));
  serverStore() = std::move(store);
  catalogueName() = server::withoutPasswords(catalogue.trimmed());
  return true;
}

bool createServerCatalogue(const QString& catalogue, const QString& teamRole, Status* error) {
  return server::ServerStore::createCatalogue(catalogue.trimmed(), schemaName(), teamRole, error);
}

QString serverSchema() { return schemaName(); }

void useFolderStore() { setCurrentStore(nullptr); }

bool sessionOnServer() { return serverStore() && &currentStore() == serverStore().get(); }

QString serverCatalogue() { return sessionOnServer() ? catalogueName() : QString(); }

std::unique_ptr<StoreTableWriter> newTableWriter() { return currentStore().tableWriter(); }

}  // namespace host
