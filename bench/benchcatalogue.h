#pragma once
// Which catalogue a measurement runs on: a folder catalogue, or its copy on a
// PostgreSQL server (one schema per folder, made by bench/run with `quennet
// migrate`). The server is named by QUENNET_BENCH_SERVER, a libpq connection string
// without a password (libpq's own sources give that), so that no password stands
// on a command line; worker processes inherit it.

#include <QString>

namespace bench {

struct Catalogue {
  QString folder;  // the folder catalogue; on a server, also where forms and reports are read
  QString schema;  // the server schema that holds its copy; empty: the folder itself
  bool onServer() const { return !schema.isEmpty(); }
  QString storeName() const;  // "folder" or "server"
};

// QUENNET_BENCH_SERVER, empty when the bench runs on folders only.
QString benchServer();
// The schema that holds folder's copy on the server: "bench_" and the folder's name
// with every character other than a letter or digit as "_" ("bench_demo_100000").
QString serverSchemaFor(const QString& folder);
// The private space of one process of the bench: folder/bench-private-SUFFIX, or
// the schema SCHEMA_priv_SUFFIX on the server (a process of its own each, so that
// no two processes share their work tables). An empty suffix names the main one.
QString privateFolder(const Catalogue& catalogue, const QString& suffix);
QString privateSchema(const Catalogue& catalogue, const QString& suffix);

}  // namespace bench
