#include "host/tables/privatefolderclaim.h"

#include <QDir>
#include <memory>

#include "host/session.h"
#include "host/store/folderhold.h"
#include "host/store/server/privateschemahold.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/sessionserverstore.h"

namespace host {

namespace {

struct Claim {
  FolderHold given;
  FolderHold own;
  std::unique_ptr<server::PrivateSchemaHold> schema;
  QString givenFolder;  // the session's private folder before it got one of its own
  QString givenSchema;
  bool moved = false;  // the session works in the folder (and schema) of its own
};

Claim& current() {
  static Claim claim;
  return claim;
}

QString named(const LockHolder& holder) {
  const QString who = QStringLiteral("%1 on %2").arg(holder.user, holder.host);
  return holder.pid > 0 ? who + QStringLiteral(" (process %1)").arg(holder.pid) : who;
}

PrivateFolderClaim refused(const QString& text) {
  releasePrivateFolder();
  return {PrivateFolderClaim::Outcome::Refused, text};
}

}  // namespace

PrivateFolderClaim claimPrivateFolder(bool needsGivenFolder) {
  releasePrivateFolder();
  Session& session = Session::current();
  Claim& claim = current();
  const QString folder = session.privDir().isEmpty() ? Session::defaultPrivDir() : session.privDir();
  server::ServerStore* store = sessionServerStore();
  LockHolder holder;
  Status why;
  const FolderHold::Outcome folderHeld = claim.given.take(folder, &holder, &why);
  if (folderHeld == FolderHold::Outcome::Failed) return {};
  bool given = folderHeld == FolderHold::Outcome::Held;
  QString place = QStringLiteral("private folder ") + QDir::toNativeSeparators(folder);
  if (store) {
    claim.schema = std::make_unique<server::PrivateSchemaHold>();
    if (!claim.schema->connect(store->target(), &why)) {
      releasePrivateFolder();
      return {};
    }
    if (given) {
      const server::PrivateSchemaHold::Outcome schemaHeld = claim.schema->take(store->privateSchema(), &holder, &why);
      if (schemaHeld == server::PrivateSchemaHold::Outcome::Failed) {
        releasePrivateFolder();
        return {};
      }
      if (schemaHeld == server::PrivateSchemaHold::Outcome::HeldElsewhere) {
        // The folder and the schema go together: the hits in one, what produced them
        // (LastSearch.ini) in the other.
        claim.given.release();
        given = false;
        place = QStringLiteral("private schema ") + store->privateSchema();
      }
    }
  }
  FolderHold::removeDeadSessions(folder);
  if (store) {
    claim.schema->removeDeadSessions(store->privateSchema());
    // A server restart ends the hold's session too: it is taken again with the store's.
    store->onReconnect(QStringLiteral("private schema hold"),
                       [] { return current().schema ? current().schema->retake() : QString(); });
  }
  if (given) return {};

  const QString holderText = QStringLiteral("The %1 is in use by %2").arg(place, named(holder));
  if (needsGivenFolder)
    return refused(
        holderText +
        QStringLiteral(": the hits there are that session's.\nExport them from that session, or once it has ended; "
                       "a search run with --privdir DIR is exported with the same --privdir DIR."));
  const QString ownFolder = FolderHold::sessionFolder(folder);
  LockHolder unused;
  const QString howToGoOn =
      store ? QStringLiteral(
                  "Close that session, or start this one with a private schema of its own "
                  "(QUENNET_PRIVATE_SCHEMA=NAME) and a private folder of its own (--privdir DIR).")
            : QStringLiteral("Close that session, or start this one with a private folder of its own: --privdir DIR");
  if (claim.own.take(ownFolder, &unused, &why) != FolderHold::Outcome::Held)
    return refused(
        holderText +
        QStringLiteral(", and this session cannot have one of its own: %1.\n%2").arg(why.message(), howToGoOn));
  QString ownSchema;
  if (store && !claim.schema->makeSessionSchema(store->privateSchema(), &ownSchema, &why))
    return refused(holderText + QStringLiteral(", and this session cannot have a private schema of its own: %1.\n%2")
                                    .arg(why.message(), howToGoOn));
  claim.givenFolder = session.privDir();
  claim.moved = true;
  session.setPrivDir(ownFolder);
  if (store) {
    claim.givenSchema = store->privateSchema();
    store->usePrivateSchema(ownSchema);
  }
  return {
      PrivateFolderClaim::Outcome::OwnFolder,
      holderText + QStringLiteral("; this session works in a %1 of its own until it ends")
                       .arg(store ? QStringLiteral("private folder and schema") : QStringLiteral("private folder"))};
}

void releasePrivateFolder() {
  Claim& claim = current();
  if (claim.moved) {
    Session::current().setPrivDir(claim.givenFolder);
    if (server::ServerStore* store = sessionServerStore(); store && !claim.givenSchema.isEmpty())
      store->usePrivateSchema(claim.givenSchema);
  }
  claim.own.release(true);
  claim.given.release();
  if (claim.schema) claim.schema->release();
  claim.schema.reset();
  claim.givenFolder.clear();
  claim.givenSchema.clear();
  claim.moved = false;
}

}  // namespace host
