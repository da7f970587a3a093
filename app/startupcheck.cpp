#include "app/startupcheck.h"

#include <QDir>
#include <QFileInfo>

#include "app/networkfolder.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/privatefolderclaim.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"
#include "host/tables/tablehealth.h"
#include "records/catalogue.h"
#include "shell/workprepscript.h"

namespace {

// With a null err only the boxes speak. Line breaks become spaces, so a text of two lines still
// makes one line on the stream.
void tell(QTextStream* err, const QString& text) {
  if (!err) return;
  *err << "quennet: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
  err->flush();
}

// The templates are in the list too, so a lost template is reported just like a lost catalogue
// table.
QStringList tablesInitMakes() {
  QStringList names;
  for (const auto& group : {records::catalogueTables(), records::workTableTemplates()}) {
    for (const records::TableDefinition& table : group) names << table.fileName;
  }
  return names;
}

// False with *failure set when a table could not be looked for (a lost connection,
// a refused right): that is not "no catalogue", and saying so would send the user
// to init, which the catalogue there refuses.
bool holdsAnyCatalogueTable(host::Status* failure) {
  for (const records::TableDefinition& definition : records::catalogueTables()) {
    host::Table table(definition.fileName);
    if (table.exists()) return true;
    // exists() answers false both for an absent table and for a failed look. Only lastError()
    // tells them apart, so it is read before the next table is tried.
    if (!table.lastError().isOk()) {
      *failure = table.lastError();
      return false;
    }
  }
  return false;
}

// A catalogue folder on a network share: the warning, and what cannot work there.
bool checkCatalogueFolder(const QString& folder, QTextStream* err) {
  // A warning alone leaves this true; only an entry in failures makes the folder count as damaged.
  bool whole = true;
  const NetworkFolderCheck network = checkNetworkFolder(folder, tablesInitMakes());
  if (!network.warning.isEmpty()) {
    host::msgInfo(QStringLiteral("WARNING"), network.warning);
    tell(err, network.warning);
  }
  for (const QString& failure : network.failures) {
    whole = false;
    host::msgInfo(QStringLiteral("ERROR"), failure);
    tell(err, failure);
  }
  return whole;
}

}  // namespace

StartUpCheck checkAtStartUp(QTextStream* err, bool waitForFullChecks) {
  const bool onServer = host::sessionOnServer();
  const QString folder =
      onServer ? host::serverCatalogue() : QDir::toNativeSeparators(host::Session::current().workDir());
  host::Status lookFailure;
  if ((!onServer && !QFileInfo(folder).isDir()) || !holdsAnyCatalogueTable(&lookFailure)) {
    const QString text =
        lookFailure.isOk() ? QStringLiteral("There is no catalogue in %1.\nMake one with: quennet init %1").arg(folder)
                           : QStringLiteral("Cannot open the catalogue in %1:\n%2").arg(folder, lookFailure.message());
    host::msgInfo(QStringLiteral("ERROR"), text);
    tell(err, text);
    return StartUpCheck::NoCatalogue;
  }
  const host::PrivateFolderClaim claim = host::claimPrivateFolder();
  if (claim.outcome == host::PrivateFolderClaim::Outcome::Refused) {
    host::msgInfo(QStringLiteral("ERROR"), claim.text);
    tell(err, claim.text);
    return StartUpCheck::PrivateFolderInUse;
  }
  if (claim.outcome == host::PrivateFolderClaim::Outcome::OwnFolder) {
    host::message(claim.text);
  }
  if (const QString warning = host::serverCatalogueWarning(); !warning.isEmpty()) {
    host::message(warning);
    tell(err, warning);
  }
  bool whole = onServer || checkCatalogueFolder(folder, err);
  if (!waitForFullChecks) {
    host::TableHealth::checkInBackground(tablesInitMakes());
  } else {
    host::TableHealth::checkAhead(tablesInitMakes());
  }
  for (const QString& table : waitForFullChecks ? tablesInitMakes() : QStringList()) {
    host::Status why;
    if (host::TableHealth::checkAndReport(table, &why)) continue;
    whole = false;
    tell(err, why.message());
  }
  QStringList failures;
  if (!shell::WorkprepScript::prepareMissingWorkTables(&failures)) {
    whole = false;
    const host::Session& session = host::Session::current();
    const QString privDir = session.privDir().isEmpty() ? host::Session::defaultPrivDir() : session.privDir();
    const QString text = QStringLiteral("Cannot prepare the private folder %1:\n%2")
                             .arg(QDir::toNativeSeparators(privDir), failures.join(QLatin1Char('\n')));
    host::msgInfo(QStringLiteral("ERROR"), text);
    tell(err, text);
  }
  return whole ? StartUpCheck::Ready : StartUpCheck::Damaged;
}
