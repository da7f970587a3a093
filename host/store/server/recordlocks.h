#pragma once
// Record locks on a server catalogue: session advisory locks of the server, keyed
// by (table oid, record), so a lock lives exactly as long as the connection that
// took it. A user whose program crashes, is killed or loses the network leaves no
// lock behind: the server ends the session and its locks with it, for users on
// every machine alike (a vanished machine is noticed by the server's TCP keepalive
// settings). The AUTONUM counter is locked the same way, on its one record.
//
// Advisory locks are open to every session, so a lock of another connection counts
// only when its role may write the table (INSERT or UPDATE): one held by a role that
// may only read is ignored, said in the log, and the record taken as free (it is
// then no lock against the other writers either; the post's conflict check still
// holds). A lock held by another writer is refused, naming the holder as the folder
// store does ("Record is locked by USER on MACHINE since 14:02"), read from the
// holder's application_name (clientidentity.h) in pg_stat_activity. Since when:
// the taker notes the time in CATALOGUE.quennet_lock_times(table_oid, record, pid,
// since) with its server process; a row of another process, or older than the
// holder's session, is not its lock, and the refusal then names no time (so in a
// catalogue made before that table, where nothing is noted). Inside one connection
// a lock is held once, however often it is taken; telling the cursors of one
// process apart is the table engine's; waiting for a lock is the caller's
// (recordlockset.h).

#include <QSet>

#include "host/status.h"
#include "host/store/server/clientidentity.h"

namespace host::server {

class Connection;

class RecordLocks {
 public:
  // schema: the catalogue's, where lock times are noted; empty notes none.
  explicit RecordLocks(Connection& connection, const QString& schema = {}) : connection_(connection), schema_(schema) {}

  // The statement that makes the lock time table in schema (a new catalogue's).
  static QString catalogueSql(const Connection& connection, const QString& schema);

  // Takes the lock on record (1 .. 2^31 - 1) of table for this connection. True when
  // the connection holds it afterwards. False with Locked naming the holder when
  // another connection holds it; Io when the server cannot be asked.
  bool acquire(quint32 table, qint64 record, Status* error);
  // Frees the lock; a lock this connection does not hold is left alone.
  bool release(quint32 table, qint64 record, Status* error);
  // Frees every lock of this connection.
  bool releaseAll(Status* error);
  bool holds(quint32 table, qint64 record) const { return held_.contains({table, record}); }
  // The connection began a new server session (a reconnect): it holds no lock now.
  void forgetHeld() {
    held_.clear();
    unheld_.clear();
  }

  // Who holds the lock on another connection: "Record is locked by ..." in *message.
  // False when nobody else does.
  bool holder(quint32 table, qint64 record, QString* message, Status* error);

 private:
  // True when this connection may note lock times (the table is there, writable).
  bool notesTimes();
  // Notes since when this connection holds the lock (its own short transaction).
  void noteTime(quint32 table, qint64 record);
  QString lockStatement(const QString& attempt);

  Connection& connection_;
  QString schema_;
  int notesTimes_ = -1;  // not yet asked
  QSet<QPair<quint32, qint64>> held_;
  // Of held_, the records whose server lock a reader holds (taken as free for us).
  QSet<QPair<quint32, qint64>> unheld_;
};

}  // namespace host::server
