#pragma once
// A throw-away catalogue on the test server (scripts/test-server; QUENNET_TEST_SERVER)
// for tests that run the table API, forms or modules on the server store: a catalogue
// schema and a private schema of its own, so that tests side by side never meet; while
// it is open its store serves every tCursor, Table and Query made. Dropped again, with
// both schemas, by close() or the destructor.

#include <QString>
#include <QStringList>
#include <memory>

#include "host/status.h"

namespace host::server {
class ServerStore;
}

namespace host::testing {

class ServerCatalogue {
 public:
  ServerCatalogue();
  ~ServerCatalogue();
  ServerCatalogue(const ServerCatalogue&) = delete;
  ServerCatalogue& operator=(const ServerCatalogue&) = delete;

  // True when a test server runs (QUENNET_TEST_SERVER is set).
  static bool serverRuns();
  // Makes a new catalogue (schema given, or a fresh name) and makes its store the
  // session's. False with the reason.
  bool open(Status* error, const QString& schema = {});
  // Opens the catalogue another process made (by its schema), without making it;
  // dropBoth: close() drops it and its private schema all the same.
  bool attach(const QString& schema, Status* error, bool dropBoth = false);
  // The folder store serves again; the schemas are dropped when this made them.
  void close();
  const QString& schema() const { return schema_; }
  // For a test that makes its catalogue through the program itself (`quennet init`,
  // host::openServerCatalogue): picks a new schema for the catalogue and one for the
  // private tables, puts them in QUENNET_SCHEMA and QUENNET_PRIVATE_SCHEMA for this
  // process and those it starts, and returns both, the catalogue's first.
  static QStringList chooseProgramSchemas(const QString& prefix);
  // Drops these schemas of the test server with everything in them (what close()
  // does for its own): for catalogues a test made through the program itself.
  static void drop(const QStringList& schemas);
  server::ServerStore* store() const { return store_.get(); }

 private:
  std::unique_ptr<server::ServerStore> store_;
  QString schema_;
  bool made_ = false;
};

}  // namespace host::testing
