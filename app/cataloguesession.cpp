#include "app/cataloguesession.h"

#include <QDir>

#include "host/session.h"
#include "host/tables/storechoice.h"

bool useCatalogue(const QString& catalogue, QString* reason) {
  host::Session& session = host::Session::current();
  if (host::isServerCatalogue(catalogue)) {
    host::Status why;
    if (!host::openServerCatalogue(catalogue, &why)) {
      *reason = why.message();
      return false;
    }
    session.setWorkDir(QDir::currentPath());
    return true;
  }
  host::useFolderStore();
  session.setWorkDir(catalogue.isEmpty() ? QDir::currentPath() : catalogue);
  return true;
}
