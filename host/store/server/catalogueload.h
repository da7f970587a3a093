#pragma once
// A new catalogue written onto a server whole, for `quennet migrate`: the server
// store's own way in for a catalogue that nobody can see yet, as FolderBulkWriter is
// the folder store's. One connection of its own and one transaction for everything:
// the schema, functions and registry (catalogue.h), every table as the store makes
// one (schematables.h), the records of each by COPY (copyin.h), and the count of
// each table, read back inside the transaction. Nothing of it is seen by anyone
// before commit(); a failure, a lost connection or a killed process before then
// leaves the server as it was, since the server rolls back what is not committed.
//
// Each value is checked as a post checks it and refused with the store's words
// ("ITEMTYPE.DB: ItemType: 41 characters, at most 40 fit"), as is a blank key; the
// server's own constraints (a key there twice) refuse the rest, failing the COPY.
// After any false return the load is over: the transaction has been given up, and
// only the destructor remains. Every false return keeps the reason in lastError().

#include <QHash>
#include <QString>
#include <QVariantList>
#include <memory>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host::server {

class Connection;
class CopyIn;
class SchemaTables;
struct ServerTable;

class CatalogueLoad {
 public:
  CatalogueLoad();
  ~CatalogueLoad();
  CatalogueLoad(const CatalogueLoad&) = delete;
  CatalogueLoad& operator=(const CatalogueLoad&) = delete;

  // Connects to target, begins the transaction and makes the catalogue in schema
  // (its tables to belong to teamRole when one is given). KeyViolation when the
  // schema holds a catalogue already.
  bool begin(const QString& target, const QString& schema, const QString& teamRole);
  // Makes a shared table (a name as modules give it).
  bool createTable(const QString& name, const TableStructure& structure);
  // Starts the records of a table made here; one table at a time.
  bool beginRecords(const QString& name);
  // Adds one record: values by field position, as stored (null for blank, qint64
  // or QString).
  bool add(const QVariantList& values);
  // Ends the table's records; *added gets the count the server took.
  bool endRecords(qint64* added);
  // The records a table made here holds now, inside the transaction.
  bool recordCount(const QString& name, qint64* records);
  bool commit();

  // The target as messages name it (no password: a target never holds one).
  QString describe() const;
  const Status& lastError() const { return error_; }

 private:
  struct Table;
  bool fail(const Status& status);
  bool fail(const QString& table, const Status& status);
  Table* find(const QString& name);

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<SchemaTables> registry_;
  std::unique_ptr<CopyIn> copy_;
  QHash<QString, std::shared_ptr<Table>> tables_;  // by declared name
  Table* filling_ = nullptr;
  bool open_ = false;
  Status error_;
};

}  // namespace host::server
