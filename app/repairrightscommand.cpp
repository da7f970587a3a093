#include "app/repairrightscommand.h"

#include "host/store/server/catalogue.h"
#include "host/store/server/connection.h"
#include "host/tables/storechoice.h"

int runRepairRights(const CommandCall& call) {
  const QString target = call.arguments.value(0).trimmed();
  if (!host::isServerCatalogue(target))
    return call.refuse(QStringLiteral("%1 is no catalogue on a server; a folder has no roles to repair").arg(target));
  host::server::Connection connection;
  host::Status why;
  QString team;
  const QString schema = host::serverSchema();
  if (!connection.open(target, &why) || !host::server::repairCatalogueRights(connection, schema, &team, &why)) {
    call.err << "repair-rights: " << why.message() << "\n";
    return 1;
  }
  call.out << "The catalogue in schema " << schema << " belongs to role " << host::server::catalogueOwnerRole(schema)
           << " now; members of " << team << " may read and write its records only.\n";
  return 0;
}
