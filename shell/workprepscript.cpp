#include "shell/workprepscript.h"

#include <QStringList>

#include "host/messages/messages.h"
#include "host/tables/table.h"

namespace shell {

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
    if (!source.copy(QStringLiteral(":PRIV:") + table)) {
      host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Unable to Copy %1\nto Private Directory!").arg(table));
      return;
    }
  }
  host::msgInfo(QStringLiteral("DONE"), QStringLiteral("Copy Completed!"));
}

}  // namespace shell
