#include "host/store/server/serverstore.h"

#include "host/messages/messages.h"
#include "host/session.h"
#include "host/store/lockholder.h"
#include "host/store/server/catalogue.h"
#include "host/store/server/changelog.h"
#include "host/store/server/connectiontarget.h"
#include "host/store/server/servercursor.h"
#include "host/store/server/serverfulltext.h"
#include "host/store/server/serverlinkeddelete.h"
#include "host/store/server/serverlookups.h"
#include "host/store/server/serverqueryrun.h"
#include "host/store/server/servertable.h"
#include "host/store/server/servertablewriter.h"
#include "host/store/server/textfolding.h"
#include "host/store/server/transaction.h"

namespace host::server {

namespace {

// Matched as a prefix of the trimmed name in any case, and put back in this spelling in display
// names.
const QString kPrivAlias = QStringLiteral(":PRIV:");

// Returns false whatever the status, so that a caller can set the reason and leave in one
// statement; error must not be null.
bool failWith(Status* error, const Status& status) {
  *error = status;
  return false;
}

}  // namespace

// Members go in reverse order of declaration, so the registries, notices and locks built on
// connection_ go before it does.
ServerStore::~ServerStore() = default;

bool ServerStore::createCatalogue(const QString& target, const QString& schema, const QString& teamRole,
                                  Status* error) {
  Connection connection;
  if (!connection.open(target, error)) return false;
  // Qualified, because the bare name would find this member function instead of the free one.
  return server::createCatalogue(connection, schema, teamRole, error);
}

bool ServerStore::open(const QString& target, const QString& schema, const QString& privateSchema, Status* error) {
  if (!connection_.open(target, error)) return false;
  connection_.setKeeper({[this] { connectionLost(); }, [this] { restoreSession(); }});
  // The set-wise fills of work tables run on this connection and sort whole records
  // (the date pass at 100 000 documents sorts 16 MB); at the server's usual 4 MB the
  // sort spills to disk. Memory a sort takes only while it runs.
  if (!connection_.exec(QStringLiteral("SET work_mem = '64MB'"))) return failWith(error, connection_.lastError());
  target_ = target;
  if (!openCatalogue(connection_, schema, &teamRole_, error)) {
    // As the folder store says for a folder without one: how to make it.
    if (error->code() == StatusCode::NotFound)
      *error = {StatusCode::NotFound, error->message() + QStringLiteral(".\nMake one with: quennet init ") +
                                          withoutPasswords(target.trimmed())};
    return false;
  }
  schema_ = schema;
  bool rightsOpen = false;
  Status unchecked;  // a check the server cannot make only goes unsaid
  if (!teamRole_.isEmpty() && catalogueRightsOpen(connection_, schema_, &rightsOpen, &unchecked) && rightsOpen)
    rightsWarning_ = QStringLiteral(
                         "Team members may alter this catalogue's tables (it was made before they had rights to "
                         "records only); the catalogue's maker repairs that with: quennet repair-rights %1")
                         .arg(withoutPasswords(target.trimmed()));
  dialect_ = std::make_unique<ServerDialect>(schema);
  shared_ = std::make_unique<SchemaTables>(connection_, schema_, schema_, true, teamRole_);
  if (!openPrivate(privateSchema, error)) return false;
  private_ = std::make_unique<SchemaTables>(connection_, privateSchema_, privateSchema_, false);
  // Functions that cannot be remade (a server that refuses it) compare as they did.
  Status notRemade;
  if (refreshTextFunctions(connection_, schema_, &notRemade))
    refreshTextFunctions(connection_, privateSchema_, &notRemade);
  notices_ = std::make_unique<ChangeNotices>(connection_);
  locks_ = std::make_unique<RecordLocks>(connection_, schema_);
  return notices_->listen(error) && markAlive(error);
}

bool ServerStore::markAlive(Status* error) {
  const QString table = connection_.quoteIdentifier(privateSchema_) + QStringLiteral(".quennet_alive");
  // Sessions started together open the same private schema before the hold tells
  // them apart, and two CREATE TABLE IF NOT EXISTS at once can both try to make the
  // table (a duplicate key in pg_type): the schema's lock makes them one at a time.
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  const Result locked = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quennet alive ' || $1))"),
      {privateSchema_});
  if (!locked.isOk()) return failWith(error, locked.status());
  if (!connection_.exec(QStringLiteral("CREATE UNLOGGED TABLE IF NOT EXISTS %1 (alive boolean); DELETE FROM %1; "
                                       "INSERT INTO %1 VALUES (true)")
                            .arg(table)))
    return failWith(error, connection_.lastError());
  return transaction.commit(error);
}

bool ServerStore::stillAlive() {
  const Result alive = connection_.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.quennet_alive)")
                                             .arg(connection_.quoteIdentifier(privateSchema_)));
  return !alive.isOk() || alive.boolean(0, 0);
}

bool ServerStore::openPrivate(const QString& privateSchema, Status* error) {
  if (privateSchema.isEmpty()) return openPrivateSchema(connection_, schema_, &privateSchema_, error);
  if (!openNamedPrivateSchema(connection_, privateSchema, error)) return false;
  privateSchema_ = privateSchema;
  return true;
}

void ServerStore::usePrivateSchema(const QString& schema) {
  privateSchema_ = schema;
  private_ = std::make_unique<SchemaTables>(connection_, privateSchema_, privateSchema_, false);
  Status unmarked;  // without the mark, only a crash goes unsaid
  markAlive(&unmarked);
}

// Works on the text alone and asks the server nothing, so the table need not exist. For example "
// :priv:answer" gives the private registry, declared name ANSWER.DB and display name
// :PRIV:ANSWER.DB.
SchemaTables& ServerStore::registryFor(const QString& name, QString* declaredName, QString* displayName, bool* priv) {
  *priv = name.trimmed().startsWith(kPrivAlias, Qt::CaseInsensitive);
  *declaredName = Session::canonicalTableName(name);
  *displayName = (*priv ? kPrivAlias : QString()) + *declaredName;
  return *priv ? *private_ : *shared_;
}

QString ServerStore::placeOf(const QString& name) const {
  const bool priv = name.trimmed().startsWith(kPrivAlias, Qt::CaseInsensitive);
  return QStringLiteral("schema ") + (priv ? privateSchema_ : schema_);
}

// The name is resolved as it stands first, because a pending copy is found by the target's oid.
// With InPlace, *out then becomes the source table, so its oid and display name are the source's
// and not those of the name asked for.
bool ServerStore::resolve(const QString& name, ResolvedTable* out, Status* error, Deferred deferred) {
  if (!resolveName(name, out, error)) return false;
  const DeferredCopies::Pending* pending = deferred_.find(out->table.oid);
  if (!pending || deferred == Deferred::Leave) return true;
  if (deferred == Deferred::Make) return makeDeferredCopy(*out, error);
  const QString source = pending->sourceName;
  // resolveName() and not resolve(): the source is read as it is, without looking for a copy
  // pending on it in turn.
  return resolveName(source, out, error);
}

// Does nothing when no copy is pending. The entry is forgotten only after the INSERT has
// succeeded, so after a failure the copy stays pending and the next resolve() with Make tries it
// again.
bool ServerStore::makeDeferredCopy(const ResolvedTable& target, Status* error) {
  const DeferredCopies::Pending* pending = deferred_.find(target.table.oid);
  if (!pending) return true;
  const QString sourceName = pending->sourceName;
  ResolvedTable source;
  if (!resolveName(sourceName, &source, error)) return false;
  const QString columns = columnList(*dialect_, source.table.structure);
  // The target was made empty with the source's structure at the deferral; in the
  // order the records were added, so that the new row numbers keep it.
  const Result copied = connection_.query(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 ORDER BY quennet_row")
                                              .arg(target.qualified, columns, source.qualified));
  if (!copied.isOk())
    return failWith(
        error, {copied.status().code(), QStringLiteral("Cannot copy %1 onto %2: %3")
                                            .arg(source.displayName, target.displayName, copied.status().message())});
  deferred_.forget(target.table.oid);
  // The target's records appeared only now, so cursors on it must see its change count move.
  noteWrite(target.table.oid);
  return true;
}

// Remembers the source's oid and newest log number with the copy, for deferredSourceUnchanged() to
// compare.
bool ServerStore::deferCopy(const QString& sourceName, const ResolvedTable& source, const QString& targetName,
                            Status* error) {
  qint64 seq = 0;
  ServerChangeLog log(connection_, schema_);
  // Read before the target is touched: a write to the source from here on gives a higher number
  // and so shows as a change.
  if (!log.newest(source.table.oid, &seq, error)) return false;
  ResolvedTable target;
  if (!replaceTable(targetName, source.table.structure, &target, error)) return false;
  // Must follow replaceTable(), which forgets any copy pending on the old table and may give the
  // target another oid.
  deferred_.defer(target.table.oid, {sourceName, source.table.oid, seq});
  return true;
}

// Every failure on the way counts as changed, so false means only that it cannot be relied on. The
// oid is compared too, since a source dropped and made again under its name is another table.
bool ServerStore::deferredSourceUnchanged(const QString& targetName) {
  ResolvedTable target;
  Status why;
  if (!resolveName(targetName, &target, &why)) return false;
  const DeferredCopies::Pending* pending = deferred_.find(target.table.oid);
  if (!pending) return false;
  ResolvedTable source;
  qint64 seq = 0;
  ServerChangeLog log(connection_, schema_);
  return resolveName(pending->sourceName, &source, &why) && source.table.oid == pending->sourceOid &&
         log.newest(source.table.oid, &seq, &why) && seq == pending->logSeq;
}

// Ignores deferred copies. *out is written only on success, so a failed call leaves the caller's
// value as it was.
bool ServerStore::resolveName(const QString& name, ResolvedTable* out, Status* error) {
  QString declared;
  ResolvedTable resolved;
  SchemaTables& registry = registryFor(name, &declared, &resolved.displayName, &resolved.priv);
  Status why;
  if (!registry.find(declared, &resolved.table, &why)) {
    if (why.code() == StatusCode::NotFound)
      return failWith(error,
                      {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(resolved.displayName)});
    return failWith(error, {why.code(), QStringLiteral("Cannot read %1: %2").arg(resolved.displayName, why.message())});
  }
  resolved.qualified = registry.qualified(resolved.table);
  // Each schema has text functions of its own; a private table uses those of the private schema.
  resolved.functions = connection_.quoteIdentifier(resolved.priv ? privateSchema_ : schema_);
  *out = std::move(resolved);
  return true;
}

bool ServerStore::createTable(const QString& name, const TableStructure& structure, Status* error) {
  QString declared, display;
  bool priv = false;
  SchemaTables& registry = registryFor(name, &declared, &display, &priv);
  if (!registry.create(declared, structure, error)) return false;
  // Cursors that found no such table, or an earlier one, look the name up again when this moves
  // on.
  ++replaced_;
  return true;
}

bool ServerStore::replaceTable(const QString& name, const TableStructure& structure, ResolvedTable* out,
                               Status* error) {
  ResolvedTable old;
  Status missing;
  // Leave, because making a pending copy only to empty the table would be wasted work. When the
  // table is missing, dropTable() succeeds without doing anything and this becomes a plain create.
  if (!resolve(name, &old, &missing, Deferred::Leave))
    return dropTable(name, error) && createTable(name, structure, error) && resolve(name, out, error);
  // Replaced whole: a deferred copy onto it is not wanted, and a map of its keys may
  // be of another kind of key now.
  deferred_.forget(old.table.oid);
  keyMaps_.forget(old.table.oid);
  // Same oid and same fields, so replaced_ stays as it is: cursors need only the change count to
  // see that the records are gone.
  if (sameStructure(old.table.structure, structure)) {
    if (!connection_.exec(QStringLiteral("TRUNCATE %1").arg(old.qualified))) {
      *error = connection_.lastError();
      return false;
    }
    forgetLocks(old.table.oid);
    noteWrite(old.table.oid);
    *out = std::move(old);
    return true;
  }
  if (old.priv) return dropTable(name, error) && createTable(name, structure, error) && resolve(name, out, error);
  // A shared table keeps its identity, which other users' cursors, locks and change
  // log know it by, and takes the new structure in place.
  if (!shared_->reshape(old.table, structure, error)) return false;
  forgetLocks(old.table.oid);
  noteWrite(old.table.oid);
  // The oid is kept but the fields are not, so cursors must find the table again as well as notice
  // the write.
  ++replaced_;
  return resolve(name, out, error);
}

// A missing table counts as success and moves no count. What is held by oid is forgotten only
// after the drop has succeeded, so a refused drop leaves locks and pending copy in place.
bool ServerStore::dropTable(const QString& name, Status* error) {
  QString declared, display;
  bool priv = false;
  SchemaTables& registry = registryFor(name, &declared, &display, &priv);
  ServerTable table;
  Status why;
  if (!registry.find(declared, &table, &why)) {
    if (why.code() == StatusCode::NotFound) return true;
    return failWith(error, why);
  }
  if (!registry.drop(table.name, error)) return false;
  deferred_.forget(table.oid);
  forgetLocks(table.oid);
  keyMaps_.forget(table.oid);
  noteWrite(table.oid);
  ++replaced_;
  return true;
}

Connection* ServerStore::beginSnapshot(Status* error) {
  if (int(readers_.size()) <= snapshots_) readers_.push_back(std::make_unique<Connection>());
  Connection& reader = *readers_[size_t(snapshots_)];
  if (!reader.isOpen()) {
    if (!reader.open(target_, error)) return nullptr;
    reader.setKeeper({[this] { connectionLost(); }, {}});
  }
  if (!reader.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) {
    *error = reader.lastError();
    reader.close();  // opened again, whole, by the next scan
    return nullptr;
  }
  ++snapshots_;
  return &reader;
}

void ServerStore::endSnapshot() {
  if (snapshots_ == 0) return;
  // Lowers the depth first, so with two scans open it ends readers_[1]. The connection stays open
  // for the next scan at that depth.
  readers_[size_t(--snapshots_)]->execQuietly(QStringLiteral("COMMIT"));
}

void ServerStore::takeNotices() {
  // Null until open() has come as far as making it.
  if (!notices_) return;
  QList<quint32> tables;
  QList<quint32> reshaped;
  Status ignored;  // a broken connection shows itself at the next statement
  if (!notices_->take(0, &tables, &ignored, &reshaped)) return;
  for (quint32 table : tables) ++counts_[table];
  // Cursors find a table given another structure again, as one replaced here.
  if (!reshaped.isEmpty()) ++replaced_;
}

void ServerStore::connectionLost() {
  if (saidLost_) return;
  saidLost_ = true;
  message(
      QStringLiteral("The connection to the server was lost; Quennet reconnects as soon as the server answers "
                     "again"));
}

void ServerStore::restoreSession() {
  saidLost_ = false;
  ++sessions_;
  QStringList said{QStringLiteral("The connection to the server is back")};
  Status why;
  if (!connection_.exec(QStringLiteral("SET work_mem = '64MB'")) || !notices_->listen(&why))
    said << QStringLiteral("change notices are not heard: %1").arg(connection_.lastError().message());
  // The locks went with the old session: each is taken again, or said and let go.
  locks_->forgetHeld();
  for (auto it = lockOwners_.begin(); it != lockOwners_.end();) {
    if (locks_->acquire(it.key().first, it.key().second, &why)) {
      ++it;
      continue;
    }
    const Result name = connection_.query(
        QStringLiteral("SELECT relname FROM pg_catalog.pg_class WHERE oid = $1::bigint::oid"), {it.key().first});
    const QString table = name.isOk() && name.rowCount() > 0 ? name.text(0, 0) : QString::number(it.key().first);
    said << QStringLiteral("the lock on record %1 of %2 is lost: %3").arg(it.key().second).arg(table, why.message());
    it = lockOwners_.erase(it);
  }
  if (!stillAlive()) {
    said << QStringLiteral(
        "the server restarted after a crash, which emptied this session's work tables (the hits of the last search "
        "among them): run the search again");
    markAlive(&why);
  }
  for (const auto& [name, callback] : reconnectCallbacks_)
    if (const QString text = callback(); !text.isEmpty()) said << text;
  message(said.join(QStringLiteral("; ")));
}

quint64 ServerStore::tablesReplaced() {
  takeNotices();
  return replaced_;
}

quint64 ServerStore::changeCount(quint32 table) {
  takeNotices();
  return knownCount(table);
}

// lockOwners_ is asked before the server because advisory locks belong to the connection:
// PostgreSQL would grant the same lock again to a second cursor of this process.
bool ServerStore::lock(quint32 table, qint64 record, const void* owner, Status* error) {
  const QPair<quint32, qint64> key{table, record};
  if (const auto it = lockOwners_.constFind(key); it != lockOwners_.constEnd()) {
    // Not acquired a second time: advisory locks are counted per session, and unlock() releases
    // only once.
    if (it.value() == owner) return true;
    return failWith(error, {StatusCode::Locked, LockHolder::self().lockedMessage()});
  }
  if (!locks_->acquire(table, record, error)) return false;
  lockOwners_.insert(key, owner);
  return true;
}

// Unlocking a record that owner does not hold succeeds and leaves another owner's lock alone. The
// entry goes before the release, so it is gone even if the server reports a failure.
bool ServerStore::unlock(quint32 table, qint64 record, const void* owner, Status* error) {
  const QPair<quint32, qint64> key{table, record};
  const auto it = lockOwners_.find(key);
  if (it == lockOwners_.end() || it.value() != owner) return true;
  lockOwners_.erase(it);
  return locks_->release(table, record, error);
}

bool ServerStore::unlockAll(const void* owner, quint32 table, Status* error) {
  bool ok = true;
  for (auto it = lockOwners_.begin(); it != lockOwners_.end();) {
    if (it.value() == owner && (table == 0 || it.key().first == table)) {
      // Copied, since erase() invalidates the iterator and the release still needs the key.
      const QPair<quint32, qint64> key = it.key();
      it = lockOwners_.erase(it);
      // The release stands left of && so that it runs even after an earlier one has failed; one
      // failure makes the whole result false.
      ok = locks_->release(key.first, key.second, error) && ok;
    } else {
      ++it;
    }
  }
  return ok;
}

void ServerStore::forgetLocks(quint32 table) {
  Status ignored;
  for (auto it = lockOwners_.begin(); it != lockOwners_.end();) {
    if (it.key().first == table) {
      // Released before the erase, while the iterator still gives the key. A failure is ignored
      // and the entry goes all the same.
      locks_->release(it.key().first, it.key().second, &ignored);
      it = lockOwners_.erase(it);
    } else {
      ++it;
    }
  }
}

bool ServerStore::lockedByOther(quint32 table, qint64 record, const void* owner, Status* error, bool onlyElsewhere) {
  const QPair<quint32, qint64> key{table, record};
  if (const auto it = lockOwners_.constFind(key); it != lockOwners_.constEnd()) {
    if (it.value() == owner || onlyElsewhere) return false;
    *error = {StatusCode::Locked, LockHolder::self().lockedMessage()};
    return true;
  }
  QString holder;
  Status why;
  if (!locks_->holder(table, record, &holder, &why)) {
    if (!why.isOk()) {
      *error = why;
      return true;
    }
    return false;
  }
  *error = {StatusCode::Locked, holder};
  return true;
}

std::unique_ptr<StoreCursor> ServerStore::newCursor() { return std::make_unique<ServerCursor>(*this); }

std::unique_ptr<StoreTable> ServerStore::table(const QString& name) {
  return std::make_unique<ServerTableOperations>(*this, name);
}

std::unique_ptr<StoreLinkedDelete> ServerStore::linkedDelete(const QString& masterTable,
                                                             const QVector<QVariant>& record,
                                                             const QList<LinkedRecords>& linked) {
  return std::make_unique<ServerLinkedDelete>(*this, masterTable, record, linked);
}

bool ServerStore::finishInterruptedDeletes(const QString&, Status*) {
  // A deletion on the server is one transaction: a crash leaves all or nothing of it.
  return true;
}

std::unique_ptr<StoreTableWriter> ServerStore::tableWriter() { return std::make_unique<ServerTableWriter>(*this); }

// Resolves with Make, so checking a work table also carries out its pending copy, and a failure of
// that copy is reported as a table that cannot be read.
bool ServerStore::checkTable(const QString& name, Status* why) {
  Status ignored;  // a caller that asks only whether the table is whole passes none
  if (!why) why = &ignored;
  ResolvedTable table;
  Status found;
  if (!resolve(name, &table, &found)) {
    const QString display = (name.trimmed().startsWith(kPrivAlias, Qt::CaseInsensitive) ? kPrivAlias : QString()) +
                            Session::canonicalTableName(name);
    *why =
        found.code() == StatusCode::NotFound
            ? Status{StatusCode::NotFound, QStringLiteral("Table %1 does not exist\nin %2").arg(display, placeOf(name))}
            : Status{StatusCode::Io, QStringLiteral("Table %1 cannot be read:\n%2").arg(display, found.message())};
    return false;
  }
  // Success of the query is what counts, not a row, so an empty table passes.
  const Result read = connection_.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.qualified));
  if (read.isOk()) return true;
  *why = {StatusCode::Io,
          QStringLiteral("Table %1 cannot be read:\n%2").arg(table.displayName, read.status().message())};
  return false;
}

bool ServerStore::checkAndReportTable(const QString& name, Status* why) {
  // Private tables pass unchecked, and *why is left untouched.
  if (name.trimmed().startsWith(kPrivAlias, Qt::CaseInsensitive)) return true;
  Status reason;
  if (checkTable(name, &reason)) return true;
  // The reason is part of the key, so a table that later fails in another way gets a box again.
  // *why is set at each failure, whether or not the box was shown.
  const QString key = Session::canonicalTableName(name) + QLatin1Char('\n') + reason.message();
  if (!reported_.contains(key)) {
    reported_.insert(key);
    msgInfo(QStringLiteral("ERROR"), reason.message());
  }
  if (why) *why = reason;
  return false;
}

std::unique_ptr<StoreDetailLookup> ServerStore::detailLookup() { return std::make_unique<ServerDetailLookup>(*this); }

std::unique_ptr<StoreKeyProbe> ServerStore::keyProbe() { return std::make_unique<ServerKeyProbe>(*this); }

std::unique_ptr<StoreQueryRun> ServerStore::queryRun() { return std::make_unique<ServerQueryRun>(*this); }

std::unique_ptr<StoreFullText> ServerStore::fullText() { return std::make_unique<ServerFullText>(*this); }

}  // namespace host::server
