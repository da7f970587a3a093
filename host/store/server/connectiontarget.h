#pragma once
// What a user names as a server catalogue, and how it is told apart from a folder:
// a libpq connection string ("host=db.example dbname=cases"), a URI
// ("postgresql://db.example/cases") or a service name from pg_service.conf
// ("service=cases" or just "cases" where a service is expected).
//
// A password never comes from the target itself: it would stand on a command line
// and in the shell's history. libpq's own sources give it (PGPASSFILE, a service
// file, PGPASSWORD, Kerberos or peer), and every text this store reports passes
// through withoutPasswords() first.

#include <QString>

#include "host/status.h"

namespace host::server {

// True when text names a server rather than a folder: a postgresql:// or
// postgres:// URI, or a key=value connection string that begins with one of
// libpq's keywords. A service name alone is taken as such only where a server is
// expected (Connection::open); elsewhere it is written "service=NAME".
bool isServerTarget(const QString& text);

// Checks that target parses as libpq reads it and holds no password. False with
// InvalidValue and a reason that repeats no password.
bool checkTarget(const QString& target, Status* error);

// The text with every password it may hold replaced by "***": password=... in a
// connection string (quoted or not), the password of a URI's user part, and each
// occurrence of `knownPassword` (the one libpq used) when it is 4 characters or more.
QString withoutPasswords(const QString& text, const QString& knownPassword = {});

}  // namespace host::server
