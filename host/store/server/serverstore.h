#pragma once
// The server store: a catalogue in a schema of a PostgreSQL database, each user's
// private work tables (":PRIV:") in a schema of the user's own (catalogue.h), all
// behind the store interface (host/store/store.h), so that every module runs on it
// as on the folder store.
//
// The store keeps one connection for all its cursors and operations, in autocommit:
// a post commits when its call returns (scans read on connections of their own,
// beginSnapshot(); each bulk writer writes on one of its own). Record locks are that
// connection's advisory locks (recordlocks.h), so they end with the process; the
// store tells its own cursors apart with an owner per lock. Other users' changes
// reach the cursors by the change notices (changenotices.h): each table has a change
// count that a notice or a write of this process moves on, and a cursor whose map
// was made at an older count catches up from the change log (changelog.h).
//
// When the server ends the connection (a restart), the store says so once on the
// status line and every operation fails with Connection::lostReason() until the
// connection is made again (connection.h); then the store puts its session back:
// work_mem, LISTEN, the record locks its owners held (a lock another session took
// meanwhile is said, by record, and is no longer held), and every change count moves
// on, so that each cursor catches up from the change log and finds its current record
// again by key. Others who keep state on a connection of their own (the private
// schema hold) hear of it through onReconnect().
//
// The store must outlive every cursor and table it handed out. One thread.

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/server/changenotices.h"
#include "host/store/server/connection.h"
#include "host/store/server/deferredcopies.h"
#include "host/store/server/recordlocks.h"
#include "host/store/server/schematables.h"
#include "host/store/server/serverdialect.h"
#include "host/store/server/sharedkeymaps.h"
#include "host/store/store.h"

namespace host::server {

// A table as a module names it, resolved on the server.
struct ResolvedTable {
  ServerTable table;
  bool priv = false;    // a work table in the user's private schema
  QString displayName;  // "PEOPLE.DB" or ":PRIV:ANSWER.DB", for messages
  QString qualified;    // "schema"."NAME", quoted
  QString functions;    // the quoted schema of the text functions its statements use
};

class ServerStore final : public Store {
 public:
  // The schema a catalogue lives in unless the target says otherwise.
  static constexpr const char* kDefaultSchema = "quennet";

  ServerStore() = default;
  ~ServerStore() override;

  // Connects to target (a libpq connection string, URI or service name, without a
  // password) and opens the catalogue in schema. privateSchema empty: the user's own
  // (openPrivateSchema); else that schema, made with a registry when missing (tests
  // give each run one of its own). False with the reason.
  bool open(const QString& target, const QString& schema, const QString& privateSchema, Status* error);
  // Makes a new catalogue in schema on target, owned by teamRole when one is given.
  static bool createCatalogue(const QString& target, const QString& schema, const QString& teamRole, Status* error);

  std::unique_ptr<StoreCursor> newCursor() override;
  std::unique_ptr<StoreTable> table(const QString& name) override;
  std::unique_ptr<StoreLinkedDelete> linkedDelete(const QString& masterTable, const QVector<QVariant>& record,
                                                  const QList<LinkedRecords>& linked) override;
  bool finishInterruptedDeletes(const QString& masterTable, Status* error) override;
  std::unique_ptr<StoreTableWriter> tableWriter() override;
  // The server keeps its tables whole: a table is checked by reading it once, and a
  // failure is shown once in a box.
  bool checkTable(const QString& name, Status* why) override;
  void checkTablesAhead(const QStringList&) override {}
  bool checkAndReportTable(const QString& name, Status* why) override;
  void forgetTableChecks() override { reported_.clear(); }
  std::unique_ptr<StoreDetailLookup> detailLookup() override;
  std::unique_ptr<StoreKeyProbe> keyProbe() override;
  std::unique_ptr<StoreQueryRun> queryRun() override;
  std::unique_ptr<StoreFullText> fullText() override;
  const SqlDialect& dialect() const override { return *dialect_; }
  const ServerDialect& serverDialect() const { return *dialect_; }

  Connection& connection() { return connection_; }
  // The target the store was opened with (no password: a target never holds one).
  const QString& target() const { return target_; }
  const QString& privateSchema() const { return privateSchema_; }
  // From now on ":PRIV:" names the tables of schema, a private schema made for this
  // session (privateschemahold.h); called before any work table is opened.
  void usePrivateSchema(const QString& schema);
  const QString& schema() const { return schema_; }
  // Set when open found that team members could alter the catalogue (a catalogue made
  // before its owner role): the warning to say once, with the command that repairs it.
  const QString& rightsWarning() const { return rightsWarning_; }
  // Where the named table is, for messages: "schema quennet" (or the private
  // schema's name), as the folder store names the folder of a file.
  QString placeOf(const QString& name) const;

  // What resolve does with a work table whose copy is deferred (deferredcopies.h):
  // Make the copy first (whatever opens the table to read it record by record or to
  // write it), read the source InPlace (set-wise operations reading it, the query
  // engine's inputs), or Leave it pending and give the empty target (what empties,
  // replaces or drops it, which then forgets the copy).
  enum class Deferred { Make, InPlace, Leave };
  // The table a module names: ":PRIV:" for the private schema, ".DB" added to a bare
  // name, case ignored. NotFound ("Table NAME does not exist") when there is none.
  bool resolve(const QString& name, ResolvedTable* out, Status* error, Deferred deferred = Deferred::Make);
  // Makes the private work table targetName an empty table of source's structure and
  // defers the copy of source onto it. False with the reason.
  bool deferCopy(const QString& sourceName, const ResolvedTable& source, const QString& targetName, Status* error);
  // True while the copy onto targetName is pending and nobody wrote its source since.
  bool deferredSourceUnchanged(const QString& targetName);
  // The target is emptied or replaced whole: its pending copy is never made.
  void forgetDeferred(quint32 target) { deferred_.forget(target); }
  // The registry the named table belongs in, and the name a new table gets there
  // (upper case with ".DB", as the folder store names its files).
  SchemaTables& registryFor(const QString& name, QString* declaredName, QString* displayName, bool* priv);
  // Makes a table; KeyViolation when one of that name exists.
  bool createTable(const QString& name, const TableStructure& structure, Status* error);
  // Makes the named table empty with this structure, in the caller's transaction: a
  // table of the same structure is emptied in place (TRUNCATE), a shared table of
  // another structure is given it in place (SchemaTables::reshape); either keeps its
  // identity, so other users' cursors, locks and change log follow it. A private
  // table of another structure is dropped and made anew. *out gets the table.
  bool replaceTable(const QString& name, const TableStructure& structure, ResolvedTable* out, Status* error);
  // Drops the named table when it exists; the change count of replaced tables moves on.
  bool dropTable(const QString& name, Status* error);

  // Change counts. changeCount() first takes what notices have come.
  quint64 changeCount(quint32 table);
  // The count as it stands, without taking notices. Every reconnect moves every
  // count on: the notices of the time away were lost.
  quint64 knownCount(quint32 table) const { return counts_.value(table) + sessions_; }
  // A write of this process to table: moves on its change count and its count of
  // local writes.
  void noteWrite(quint32 table) {
    ++counts_[table];
    ++local_[table];
  }
  quint64 localWrites(quint32 table) const { return local_.value(table); }
  // Moves on whenever this process drops or replaces a table, or another gives a
  // shared table another structure (a notice, taken first): cursors then find their
  // table again by name.
  quint64 tablesReplaced();

  // The connection a scan reads on, in a REPEATABLE READ transaction of its own that
  // lasts as long as the scan: the scan reads one state of the catalogue while posts
  // go on committing on the store's own connection, and a scan nested in its body
  // gets another connection, so it sees what was posted before it began. Null with
  // the reason when it cannot be had. Each begin has its end, innermost first.
  Connection* beginSnapshot(Status* error);
  void endSnapshot();
  // The last whole position map of each logged table, for a new cursor to start from.
  SharedKeyMaps& keyMaps() { return keyMaps_; }

  // Called after every reconnect of the store's connection, once its session is
  // back; the text a callback returns (empty: nothing to say) goes on the status line.
  // A callback given again under the same name replaces the one before.
  void onReconnect(const QString& name, std::function<QString()> callback) {
    reconnectCallbacks_[name] = std::move(callback);
  }

  // A name for a scan's server-side cursor.
  QString nextScanName() { return QStringLiteral("quennet_scan_%1").arg(++scans_); }

  // Record locks by (table, record), held by owner (a cursor or an operation).
  // Refused, with Locked naming the holder, when another owner of this process or
  // another connection holds it.
  bool lock(quint32 table, qint64 record, const void* owner, Status* error);
  bool unlock(quint32 table, qint64 record, const void* owner, Status* error);
  // Frees every lock owner holds on table (0: on every table).
  bool unlockAll(const void* owner, quint32 table, Status* error);
  // Frees the locks of every owner on table (the table was emptied).
  void forgetLocks(quint32 table);
  // True when a lock on the record is held by someone other than owner: another
  // owner here (unless onlyElsewhere), or another connection (whose holder *error
  // names).
  bool lockedByOther(quint32 table, qint64 record, const void* owner, Status* error, bool onlyElsewhere = false);
  // True when another owner of this process holds the lock on the record.
  bool lockedHere(quint32 table, qint64 record, const void* owner) const {
    const auto it = lockOwners_.constFind({table, record});
    return it != lockOwners_.constEnd() && it.value() != owner;
  }

 private:
  bool openPrivate(const QString& privateSchema, Status* error);
  bool resolveName(const QString& name, ResolvedTable* out, Status* error);
  // Copies the pending source onto target now, in one statement.
  bool makeDeferredCopy(const ResolvedTable& target, Status* error);
  void takeNotices();
  // The loss of a connection, said once until the store's connection is back.
  void connectionLost();
  // Puts the session back on the store's new connection (see above).
  void restoreSession();
  // Keeps one row in an UNLOGGED table of the private schema, quennet_alive: a server
  // that restarts after a crash empties every unlogged table, and the row's absence
  // after a reconnect tells that the work tables were emptied with it.
  bool markAlive(Status* error);
  bool stillAlive();

  Connection connection_;
  std::vector<std::unique_ptr<Connection>> readers_;  // one per scan nesting depth, kept
  int snapshots_ = 0;
  int scans_ = 0;
  QString target_;
  QString schema_;
  QString teamRole_;
  QString rightsWarning_;
  QString privateSchema_;
  std::unique_ptr<ServerDialect> dialect_;
  std::unique_ptr<SchemaTables> shared_;
  std::unique_ptr<SchemaTables> private_;
  std::unique_ptr<ChangeNotices> notices_;
  std::unique_ptr<RecordLocks> locks_;
  QHash<quint32, quint64> counts_;
  QHash<quint32, quint64> local_;
  QHash<QPair<quint32, qint64>, const void*> lockOwners_;
  quint64 replaced_ = 0;
  quint64 sessions_ = 0;  // reconnects of the store's connection
  bool saidLost_ = false;
  std::map<QString, std::function<QString()>> reconnectCallbacks_;
  SharedKeyMaps keyMaps_;
  DeferredCopies deferred_;
  QSet<QString> reported_;  // table and reason, shown once
};

}  // namespace host::server
