#pragma once
// The schemas of a server catalogue in one database:
//
//   CATALOGUE           the shared tables, the text functions (textfolding.h), the
//                       change notice trigger (changenotices.h), the change log
//                       (changelog.h) and the registry
//   ROLE                each user's private work tables, a schema named for the
//                       user's role, owned by it and readable by nobody else
//
// and in each of them the registry that keeps table structures (schematables.h).
// A catalogue may name a team role: its members may then read and write the rows
// of the shared tables and nothing more. The schema, its tables and functions
// belong to a NOLOGIN owner role ("<schema>_owner") that only the maker of the
// catalogue (quennet init, migrate, repair-rights) acts as, so no member can attach
// a trigger, rule or policy, alter a table or put a function in the schema.
// Setting up the team role and the database is the administrator's
// (docs/server-store.md).

#include <QString>

#include "host/status.h"

namespace host::server {

class Connection;

// Makes schema as a new catalogue: the schema, its text functions, its trigger
// functions, its change log and its registry, in one transaction. The schema's name
// is letters, digits and _ (InvalidValue otherwise). teamRole, when not empty, gets the
// use of the schema and owns its tables. Fails with Io when the database does not
// keep its text in UTF-8 (the text functions need it) or the role may not create a
// schema there, with KeyViolation when the schema holds a catalogue already.
bool createCatalogue(Connection& connection, const QString& schema, const QString& teamRole, Status* error);

// The owner role of the catalogue in schema.
QString catalogueOwnerRole(const QString& schema);
// The statements that give the catalogue in schema to its owner role and the team
// the rights to read and write rows (and drop what members attached before).
QString catalogueRightsSql(const Connection& connection, const QString& schema, const QString& teamRole);
// Makes the owner role when missing (this role needs CREATEROLE, or must be a
// member of an owner role an administrator made) and runs catalogueRightsSql.
// ReadOnly saying what is needed when the role cannot. Nothing when teamRole is empty.
bool secureCatalogue(Connection& connection, const QString& schema, const QString& teamRole, Status* error);
// `quennet repair-rights`: secureCatalogue for the team role the catalogue in schema
// names (*teamRole gets it), in one transaction. InvalidValue when it names none.
bool repairCatalogueRights(Connection& connection, const QString& schema, QString* teamRole, Status* error);
// *open: a role other than the owner role could alter the catalogue's schema,
// tables or functions (a catalogue made before the owner role, or changed by hand).
bool catalogueRightsOpen(Connection& connection, const QString& schema, bool* open, Status* error);

// Checks that schema holds a catalogue this role may use. *teamRole gets the team
// role it names (empty when none). NotFound when there is none.
bool openCatalogue(Connection& connection, const QString& schema, QString* teamRole, Status* error);

// The user's private schema, named for the connection's role; made on first use,
// with its own registry and text functions (so its tables are found as
// SchemaTables(connection, schema, schema, false)), owned by the role and closed to
// every other role. One schema serves the user in every catalogue of the database. Fails
// with ReadOnly when a schema of that name exists and belongs to another role or
// is open to others, or when it would be the catalogue's own schema.
bool openPrivateSchema(Connection& connection, const QString& catalogueSchema, QString* schema, Status* error);

// The private schema name (QUENNET_PRIVATE_SCHEMA), made and checked as
// openPrivateSchema makes and checks the user's own: ReadOnly, saying why, when it
// belongs to another role or grants anything to another; InvalidValue when the name
// is longer than the server takes (it would cut it and open another schema).
bool openNamedPrivateSchema(Connection& connection, const QString& name, Status* error);

// True when name (what it names: "The private schema's name") fits the server's
// limit on names, counted in bytes of UTF-8; else InvalidValue with the limit.
bool fitsServerName(Connection& connection, const QString& what, const QString& name, Status* error);

}  // namespace host::server
