#pragma once
// The tables of one schema of a server catalogue and their structure, as the folder
// store keeps it beside each table's records:
//
//   quennet_tables(name text PRIMARY KEY,        -- as declared: "TAVOMAIN.DB"
//                  key_kind text,                -- none | unique | index
//                  key_fields integer)           -- count of leading key fields
//   quennet_fields(table_name, position,         -- field number from 1
//                  name, type,                   -- "A", "S" or "I" (Long Integer)
//                  size)                         -- characters for "A", else 0
//   "NAME"(quennet_row bigint identity PRIMARY KEY,   -- tells records apart, gives
//                                                -- the order of a table without key
//          one column per field, named as declared: Alpha as text with a CHECK on
//          its length in characters, Short as smallint, Long Integer as integer;
//          blank is NULL)
//   index on the key fields: UNIQUE for a unique key, plain for an index
//
// Table and field names resolve without regard to case (quennet_fold over the
// name, unique in the registry), so "Tavomain.db" finds TAVOMAIN.DB and a table
// cannot have two fields that differ only in case. Values are checked as the folder
// store checks them before they are sent, and the server's own constraints refuse
// a value past its size that comes another way. A table of the shared schema tells
// listeners of its changes (changenotices.h) and logs them (changelog.h).
//
// Names: at most 63 bytes of UTF-8 (the server's limit, past which it would cut
// names silently), no "quennet_" prefix on fields (the store's own columns).

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host::server {

class Connection;

// A table as found in a registry.
struct ServerTable {
  QString schema;
  QString name;     // as declared; also the name of the table on the server
  quint32 oid = 0;  // the server's id of the table: keys its locks and change notices
  TableStructure structure;
};

// True when the fields (names, types, sizes) and the key are the same.
bool sameStructure(const TableStructure& a, const TableStructure& b);
// The server's type of a field's column: text (Alpha, its length checked apart),
// smallint or integer.
QString columnType(const FieldDef& field);

class SchemaTables {
 public:
  // The registry of schema; its text functions live in functionsSchema (the
  // catalogue's). shared: the schema is the catalogue's own, whose tables notify
  // their changes and belong to ownerRole when one is given.
  SchemaTables(Connection& connection, QString schema, QString functionsSchema, bool shared, QString ownerRole = {});

  // The statements that make the registry tables in schema.
  static QString registrySql(const Connection& connection, const QString& schema, const QString& functionsSchema);

  // Makes table name with this structure; create, reshape and drop of a shared table
  // need the catalogue's owner role (ReadOnly otherwise). KeyViolation when a table of that name,
  // in any case, exists; InvalidValue for a structure the store cannot keep.
  bool create(const QString& name, const TableStructure& structure, Status* error);
  // Gives an existing table this structure, emptied, in place: it stays the same
  // table on the server (its oid, which keys its record locks, change notices and
  // change log), so that other connections follow it across a copy of another
  // structure. Columns are renamed and retyped rather than dropped, and those left
  // over stay as spare columns (quennet_spare_N, blank, in no structure) for a later
  // one, so a table never outgrows the server's limit of columns. In the caller's
  // transaction when one is open. InvalidValue for a structure the store cannot keep.
  bool reshape(const ServerTable& table, const TableStructure& structure, Status* error);
  // Finds the table whose name equals name ignoring case. NotFound when none.
  bool find(const QString& name, ServerTable* table, Status* error);
  // Removes the table and its structure. NotFound when none.
  bool drop(const QString& name, Status* error);
  // The names of all tables, as declared, in order of their folded names.
  bool names(QStringList* names, Status* error);

  // Adds one record: values in field order (fewer fill with blanks), each checked
  // as the folder store checks it (TableStructure::checkValue) and stored as it
  // stores it. *row, when given, gets the record's quennet_row.
  bool insert(const ServerTable& table, const QVariantList& values, qint64* row, Status* error);

  // "schema"."name", quoted for SQL.
  QString qualified(const ServerTable& table) const;

 private:
  Status checkStructure(const QString& name, const TableStructure& structure) const;
  // The column definitions, key index and triggers of a table of this structure,
  // as statements (for create and reshape).
  QString keyIndexSql(const QString& relation, const TableStructure& structure) const;
  QString triggersSql(const QString& relation, const TableStructure& structure) const;
  bool registerFields(const QString& name, const TableStructure& structure, Status* error);
  // ReadOnly, saying the owner role is needed, when this role may not make a shared
  // table (oid 0) or change the one of oid.
  bool mayChangeStructure(const QString& name, quint32 oid, Status* error);

  Connection& connection_;
  QString schema_;
  QString functions_;
  bool shared_;
  QString ownerRole_;
};

}  // namespace host::server
