#include "host/store/server/catalogueload.h"

#include <QStringList>

#include "host/session.h"
#include "host/store/recordrules.h"
#include "host/store/server/catalogue.h"
#include "host/store/server/connection.h"
#include "host/store/server/copyin.h"
#include "host/store/server/schematables.h"

namespace host::server {

// Held through a shared_ptr in tables_, so the address in filling_ stays good when the hash grows.
struct CatalogueLoad::Table {
  ServerTable table;
  QString qualified;
  QString columns;  // quoted, in field order
};

CatalogueLoad::CatalogueLoad() : connection_(std::make_unique<Connection>()) {}

// Destroying a load that was not committed undoes it; after commit() or a failure open_ is false
// and no ROLLBACK goes out.
CatalogueLoad::~CatalogueLoad() {
  if (copy_) copy_->abandon();
  if (open_) connection_->execQuietly(QStringLiteral("ROLLBACK"));
}

bool CatalogueLoad::fail(const Status& status) {
  error_ = status;
  // An unfinished COPY has to end first, since the connection takes no other command, ROLLBACK
  // included, while it is in copy mode.
  if (copy_) copy_->abandon();
  if (open_) connection_->execQuietly(QStringLiteral("ROLLBACK"));
  open_ = false;
  filling_ = nullptr;
  return false;
}

bool CatalogueLoad::fail(const QString& table, const Status& status) {
  return fail({status.code(), QStringLiteral("Cannot write %1: %2").arg(table, status.message())});
}

QString CatalogueLoad::describe() const { return connection_->describe(); }

bool CatalogueLoad::begin(const QString& target, const QString& schema, const QString& teamRole) {
  error_ = {};
  if (!connection_->open(target, &error_)) return false;
  if (!connection_->exec(QStringLiteral("BEGIN"))) return fail(connection_->lastError());
  // Set only once BEGIN has succeeded, so that a failed BEGIN is not answered with a ROLLBACK.
  open_ = true;
  // Two loads of one schema at once: the second waits for the first and then finds
  // its catalogue, rather than failing on the server's own name index.
  const Result serialised = connection_->query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quennet catalogue ' || $1))"),
      {schema});
  // The lock lasts until this transaction commits or rolls back. Two schema names with the same
  // hash merely wait for each other.
  if (!serialised.isOk()) return fail(serialised.status());
  Status why;
  if (!createCatalogue(*connection_, schema, teamRole, &why)) return fail(why);
  registry_ = std::make_unique<SchemaTables>(*connection_, schema, schema, true, teamRole);
  copy_ = std::make_unique<CopyIn>(*connection_);
  return true;
}

CatalogueLoad::Table* CatalogueLoad::find(const QString& name) {
  const auto it = tables_.constFind(Session::canonicalTableName(name));
  if (it != tables_.constEnd()) return it->get();
  // An unknown name ends the whole load, not just this call: fail() rolls back, so callers only
  // return false.
  fail({StatusCode::NotFound, QStringLiteral("Table %1 was not made by this load").arg(name)});
  return nullptr;
}

bool CatalogueLoad::createTable(const QString& name, const TableStructure& structure) {
  error_ = {};
  if (!open_ || filling_) return fail({StatusCode::WrongMode, QStringLiteral("No load is open to make tables in")});
  const QString declared = Session::canonicalTableName(name);
  Status why;
  if (!registry_->create(declared, structure, &why)) return fail(declared, why);
  auto table = std::make_shared<Table>();
  if (!registry_->find(declared, &table->table, &why)) return fail(declared, why);
  table->qualified = registry_->qualified(table->table);
  QStringList columns;
  // The column list follows structure.fields, the same order in which add() builds its values;
  // COPY matches the two by position alone.
  for (const FieldDef& field : structure.fields) columns << connection_->quoteIdentifier(field.name);
  table->columns = columns.join(QStringLiteral(", "));
  tables_.insert(declared, std::move(table));
  return true;
}

bool CatalogueLoad::beginRecords(const QString& name) {
  error_ = {};
  if (!open_ || filling_) return fail({StatusCode::WrongMode, QStringLiteral("No load is open to fill %1").arg(name)});
  Table* table = find(name);
  if (!table) return false;
  // Nobody can follow a table that no one else can see yet: its change log would
  // only be pruned again, so the triggers rest while it fills.
  if (!connection_->exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(table->qualified)))
    return fail(table->table.name, connection_->lastError());
  if (!copy_->begin(table->qualified, table->columns)) return fail(table->table.name, copy_->lastError());
  filling_ = table;
  return true;
}

bool CatalogueLoad::add(const QVariantList& values) {
  error_ = {};
  if (!filling_) return fail({StatusCode::WrongMode, QStringLiteral("No table is being filled")});
  const TableStructure& structure = filling_->table.structure;
  const QString& name = filling_->table.name;
  QVariantList stored;
  stored.reserve(structure.fields.size());
  for (int i = 0; i < structure.fields.size(); ++i) {
    const QVariant value = values.value(i);
    if (Status check = structure.checkValue(i, value); !check.isOk()) return fail(name, check);
    // checkValue refuses a NUL too, which the server's text cannot keep.
    stored << structure.storedValue(i, value);
  }
  if (const int blank = blankKeyField(structure, stored); blank >= 0)
    return fail(name, blankKeyViolation(structure, blank));
  if (!copy_->add(stored)) return fail(name, copy_->lastError());
  return true;
}

bool CatalogueLoad::endRecords(qint64* added) {
  error_ = {};
  if (!filling_) return fail({StatusCode::WrongMode, QStringLiteral("No table is being filled")});
  const QString name = filling_->table.name;
  if (!copy_->finish(added)) return fail(name, copy_->lastError());
  if (!connection_->exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(filling_->qualified)))
    return fail(name, connection_->lastError());
  // Cleared only when the COPY has ended and the triggers are back on, because other tables and
  // commit() are refused until then.
  filling_ = nullptr;
  return true;
}

bool CatalogueLoad::recordCount(const QString& name, qint64* records) {
  error_ = {};
  if (!open_ || filling_) return fail({StatusCode::WrongMode, QStringLiteral("No load is open to count %1").arg(name)});
  Table* table = find(name);
  if (!table) return false;
  const Result counted = connection_->query(QStringLiteral("SELECT count(*) FROM %1").arg(table->qualified));
  if (!counted.isOk())
    return fail({counted.status().code(),
                 QStringLiteral("Cannot read %1: %2").arg(table->table.name, counted.status().message())});
  *records = counted.integer(0, 0);
  return true;
}

bool CatalogueLoad::commit() {
  error_ = {};
  if (!open_ || filling_) return fail({StatusCode::WrongMode, QStringLiteral("No load is open to commit")});
  // Cleared before COMMIT is sent: the transaction is over whichever way that goes, so neither
  // fail() nor the destructor follows it with a ROLLBACK.
  open_ = false;
  if (connection_->exec(QStringLiteral("COMMIT"))) return true;
  return fail(connection_->lastError());
}

}  // namespace host::server
