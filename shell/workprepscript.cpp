#include "shell/workprepscript.h"

#include <QStringList>

#include "host/messages/messages.h"
#include "host/tables/tablehealth.h"
#include "host/tables/table.h"

namespace shell {

namespace {
const QString kPrivAlias = QStringLiteral(":PRIV:");
}  // namespace

const QStringList& WorkprepScript::workTables() {
  static const QStringList tables = {
      QStringLiteral("OneRecrd.DB"), QStringLiteral("SrchHit2.DB"), QStringLiteral("SrchHits.DB"),
      QStringLiteral("SrchTemp.DB"), QStringLiteral("SrchTmp2.DB"),
  };
  return tables;
}

void WorkprepScript::run(const host::Event&) {
  for (const QString& table : workTables()) {
    host::message(QStringLiteral("Copying ") + table);
    host::Table source(table);
    if (!source.copy(kPrivAlias + table)) {
      host::msgInfo(
          QStringLiteral("ERROR"),
          QStringLiteral("Unable to Copy %1\nto Private Directory!\n%2").arg(table, source.lastError().message()));
      return;
    }
  }
  host::msgInfo(QStringLiteral("DONE"), QStringLiteral("Copy Completed!"));
}

bool WorkprepScript::prepareMissingWorkTables(QStringList* failures) {
  bool ok = true;
  for (const QString& table : workTables()) {
    // A work table is scratch: reading its field list is check enough, where the
    // quick check would read every page of a candidate table left full by a crash.
    host::TableStructure structure;
    if (host::Table(kPrivAlias + table).structure(&structure) || !host::TableHealth::check(table, nullptr)) continue;
    host::Table source(table);
    if (source.copy(kPrivAlias + table)) continue;
    ok = false;
    if (failures) failures->append(source.lastError().message());
  }
  return ok;
}

}  // namespace shell
