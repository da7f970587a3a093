#pragma once
// PrivateSchemaHold: a private schema that one running session holds, as FolderHold
// holds a private folder (host/store/folderhold.h). The hold is a session-level
// advisory lock keyed by the schema's oid, taken on a connection of the hold's own (so
// that no freeing of record locks on the store's connection frees it too); the server
// frees it when the connection ends, also when the process was killed. The holder
// names itself (user, machine, process) in the schema's table quennet_holder, by its
// server process, so that a session that is refused can say who holds the schema.
//
// A session that finds the schema held works in a schema of its own,
// "SCHEMA_session_N" (N the server process of the hold's connection, unique among the
// server's live connections), made private to the role like the user's own, held the
// same way and dropped when the session ends; one left by a session that ended
// without dropping it is no longer held and is dropped by the next session's start.

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/lockholder.h"
#include "host/store/server/connection.h"

namespace host::server {

class PrivateSchemaHold {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  PrivateSchemaHold() = default;
  ~PrivateSchemaHold();
  PrivateSchemaHold(const PrivateSchemaHold&) = delete;
  PrivateSchemaHold& operator=(const PrivateSchemaHold&) = delete;

  // Opens the hold's connection to target. False with the reason.
  bool connect(const QString& target, Status* error);
  // Holds schema. HeldElsewhere with *holder naming the session that holds it;
  // Failed with the reason.
  Outcome take(const QString& schema, LockHolder* holder, Status* error);
  // Makes and holds a schema of this session's own beside
  // schema; *made gets its name. False with the reason (the role may not make
  // schemas, ...).
  bool makeSessionSchema(const QString& schema, QString* made, Status* error);
  // Drops the session schemas made beside schema that no session holds; returns
  // their names.
  QStringList removeDeadSessions(const QString& schema);
  // After the server ended the sessions (a restart): holds the schema held before
  // again, on the hold's connection made anew. Empty when it is held again (or none
  // was); otherwise what the status line says: who holds it now, or why it is lost.
  QString retake();
  // Drops the session schema this made, frees the hold and closes the connection.
  void release();

 private:
  Connection connection_;
  QString sessionSchema_;
  QString held_;  // the schema this holds, empty for none
};

}  // namespace host::server
