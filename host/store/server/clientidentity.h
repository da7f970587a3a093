#pragma once
// Who is on a server connection, as a refused lock names them: the system user and
// the machine. It travels as the connection's application_name, which every other
// connection can read in pg_stat_activity, so the holder of a lock can be named
// from any machine.

#include <QString>

namespace host::server {

struct ClientIdentity {
  QString user;     // the system user, as the folder store names lock holders
  QString machine;  // this machine's host name

  // This process: $USER (or the password database) on QSysInfo::machineHostName().
  static ClientIdentity self();

  // "quennet USER@MACHINE", each part percent-encoded: the server keeps only
  // printable ASCII in an application_name, and at most 63 bytes of it.
  QString applicationName() const;
  // The identity an application_name of ours carries; false for any other text.
  static bool fromApplicationName(const QString& text, ClientIdentity* identity);

  // "Record is locked by USER on MACHINE", as the folder store says it.
  QString lockedMessage() const;
};

}  // namespace host::server
