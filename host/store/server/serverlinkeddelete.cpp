#include "host/store/server/serverlinkeddelete.h"

#include "host/store/recordrules.h"
#include "host/store/server/transaction.h"

namespace host::server {

// A destructor cannot report a failed release, so the status is dropped.
ServerLinkedDelete::~ServerLinkedDelete() {
  Status ignored;
  store_.unlockAll(this, 0, &ignored);
}

bool ServerLinkedDelete::fail(StatusCode code, const QString& message) {
  error_ = {code, message};
  return false;
}

bool ServerLinkedDelete::failQuery(const Result& result, const ResolvedTable& table) {
  // A role that may only read the catalogue is refused the row locks and the delete.
  if (result.privilegeRefused() && !table.priv) {
    error_ = readOnlyRoleRefusal();
    return false;
  }
  return fail(result.status().code(), result.status().message());
}

bool ServerLinkedDelete::findRows(bool write, qint64* linkedCount) {
  found_.clear();
  Connection& db = store_.connection();
  const ServerDialect& dialect = store_.serverDialect();
  Rows master;
  if (!store_.resolve(masterTable_, &master.table, &error_)) return false;
  const TableStructure& structure = master.table.table.structure;
  QStringList conditions;
  QVariantList values;
  for (int i = 0; i < structure.fields.size() && i < record_.size(); ++i) {
    conditions << dialect.quoteIdentifier(structure.fields[i].name) + QStringLiteral(" IS NOT DISTINCT FROM ?");
    values << record_[i];
  }
  const QString lockRows = write ? QStringLiteral(" FOR UPDATE") : QString();
  const Result row =
      db.query(numberedParameters(QStringLiteral("SELECT quennet_row FROM %1 WHERE %2 LIMIT 1%3")
                                      .arg(master.table.qualified, conditions.join(QStringLiteral(" AND ")), lockRows)),
               values);
  if (!row.isOk()) return failQuery(row, master.table);
  if (row.rowCount() == 0)
    return fail(StatusCode::NotFound,
                QStringLiteral("Another user changed or deleted this record of %1").arg(master.table.displayName));
  master.rows << row.integer(0, 0);
  found_ << master;
  *linkedCount = 0;
  for (const LinkedRecords& link : linked_) {
    Rows rows;
    if (!store_.resolve(link.table, &rows.table, &error_)) return false;
    if (!link.value.isNull() && !(link.value.typeId() == QMetaType::QString && link.value.toString().isEmpty())) {
      const int field = rows.table.table.structure.fieldIndex(link.field);
      if (field < 0)
        return fail(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(rows.table.displayName, link.field));
      const Result linked =
          db.query(numberedParameters(QStringLiteral("SELECT quennet_row FROM %1 WHERE %2 = ?%3")
                                          .arg(rows.table.qualified,
                                               dialect.quoteIdentifier(rows.table.table.structure.fields[field].name),
                                               lockRows)),
                   {link.value});
      if (!linked.isOk()) return failQuery(linked, rows.table);
      for (int i = 0; i < linked.rowCount(); ++i) rows.rows << linked.integer(i, 0);
    }
    *linkedCount += rows.rows.size();
    found_ << rows;
  }
  for (const Rows& rows : found_) {
    if (rows.table.priv) continue;
    for (qint64 record : rows.rows) {
      Status why;
      if (write) {
        if (!store_.lock(rows.table.table.oid, record, this, &why)) return fail(why.code(), why.message());
      } else if (store_.lockedByOther(rows.table.table.oid, record, nullptr, &why, true)) {
        // Locks of this process do not count here: the caller's own change may hold one.
        return fail(why.code(), why.message());
      }
    }
  }
  return true;
}

bool ServerLinkedDelete::check(qint64* linkedCount) {
  error_ = {};
  return findRows(false, linkedCount);
}

bool ServerLinkedDelete::run() {
  error_ = {};
  Connection& db = store_.connection();
  Transaction transaction(db);
  if (!transaction.begun(&error_)) return false;
  qint64 count = 0;
  const bool found = findRows(true, &count);
  if (found) {
    for (const Rows& rows : found_) {
      if (rows.rows.isEmpty()) continue;
      QVariantList numbers;
      for (qint64 record : rows.rows) numbers << record;
      const Result deleted =
          db.query(QStringLiteral("DELETE FROM %1 WHERE quennet_row = ANY($1)").arg(rows.table.qualified),
                   {store_.serverDialect().boundList(numbers)});
      if (!deleted.isOk() && deleted.privilegeRefused() && !rows.table.priv) {
        error_ = readOnlyRoleRefusal();
        break;
      }
      if (!deleted.isOk()) {
        error_ = {deleted.status().code() == StatusCode::ReadOnly ? StatusCode::ReadOnly : StatusCode::Io,
                  QStringLiteral("Cannot delete from %1: %2").arg(rows.table.displayName, deleted.status().message())};
        break;
      }
    }
  }
  const bool ok = found && error_.isOk() && transaction.commit(&error_);
  if (ok)
    for (const Rows& rows : found_) store_.noteWrite(rows.table.table.oid);
  Status ignored;
  store_.unlockAll(this, 0, &ignored);
  return ok;
}

}  // namespace host::server
