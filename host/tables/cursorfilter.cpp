/*
 * Turns per-field criteria into one SQL condition with positional parameters, which a cursor puts
 * into its WHERE clauses. A long list of literal values goes into a TEMP table that the condition
 * probes; other criteria become expressions, and the parts are joined with AND. The tables live on
 * the connection that built them, so drop needs that same connection.
 */
#include "host/tables/cursorfilter.h"

#include "host/qbe/criterion.h"

namespace host {

namespace {

// Below this many alternatives a plain expression is as fast as a TEMP table.
constexpr int kTempTableThreshold = 16;

// Numbers are not reused, so a new filter can be built while the old one's tables still exist.
QString nextTempTableName() {
  static quint64 counter = 0;
  return QStringLiteral("quennet_filter_%1").arg(++counter);
}

}  // namespace

bool CursorFilter::build(Database& db, const TableStructure& structure, const GenFilter& filter, CursorFilter* out,
                         Status* error) {
  CursorFilter result;
  Status ignored;
  // Drops the tables made for earlier fields; out is written only on success, so the caller's
  // filter survives.
  auto fail = [&](const Status& status) {
    result.drop(db);
    *error = status;
    return false;
  };
  for (auto it = filter.begin(); it != filter.end(); ++it) {
    const int index = structure.fieldIndex(it.key().trimmed());
    if (index < 0)
      return fail({StatusCode::NotFound, QStringLiteral("Filter: no field %1 in the table").arg(it.key())});
    const FieldDef& field = structure.fields[index];
    const QString column = quoteIdentifier(field.name);
    const bool text = field.type == FieldType::Alpha;

    QStringList values;
    // Sixteen literal values take the table; fifteen go on to translateCriterion.
    if (qbe::literalAlternatives(it.value(), &values) && values.size() >= kTempTableThreshold) {
      const QString table = nextTempTableName();
      const QString qualified = QStringLiteral("temp.") + table;
      if (!db.exec(QStringLiteral("CREATE TEMP TABLE %1(v PRIMARY KEY) WITHOUT ROWID").arg(table), error)) {
        return fail(*error);
      }
      result.tempTables_ << qualified;
      db.exec(QStringLiteral("SAVEPOINT quennet_filter"), &ignored);
      Statement insert(db, QStringLiteral("INSERT OR IGNORE INTO %1(v) VALUES(?)").arg(qualified));
      for (const QString& value : values) {
        const Status check = structure.checkValue(index, value);
        if (!check.isOk()) {
          db.exec(QStringLiteral("ROLLBACK TO quennet_filter; RELEASE quennet_filter"), &ignored);
          return fail({StatusCode::InvalidValue, QStringLiteral("Filter: %1").arg(check.message())});
        }
        const QVariant stored = structure.storedValue(index, value);
        // IN never matches NULL, so a blank is left out.
        if (stored.isNull()) continue;
        // Text is folded as the column is in probe below; OR IGNORE absorbs values that fold
        // alike.
        insert.bind(1, text ? QVariant(foldText(stored.toString())) : stored);
        if (insert.step() || !insert.done()) {
          // Read before the rollback, which would replace the last status.
          const Status failure = db.lastStatus();
          db.exec(QStringLiteral("ROLLBACK TO quennet_filter; RELEASE quennet_filter"), &ignored);
          return fail(failure);
        }
        insert.reset();
      }
      db.exec(QStringLiteral("RELEASE quennet_filter"), &ignored);
      const QString probe = text ? QStringLiteral("quennet_fold(%1)").arg(column) : column;
      result.condition_ += (result.condition_.isEmpty() ? QString() : QStringLiteral(" AND ")) +
                           QStringLiteral("(%1 IN (SELECT v FROM %2))").arg(probe, qualified);
      continue;
    }

    qbe::SqlCondition condition;
    if (!qbe::translateCriterion(it.value(), column, field.type, &condition, error)) return fail(*error);
    if (condition.sql.isEmpty()) continue;
    result.condition_ +=
        (result.condition_.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("(%1)").arg(condition.sql);
    // Same order as the conditions, since binding is by position; table conditions add none.
    result.parameters_ << condition.parameters;
  }
  *out = std::move(result);
  return true;
}

void CursorFilter::drop(Database& db) {
  Status ignored;
  // TEMP tables end with their connection, so a closed one leaves nothing to drop.
  if (db.isOpen()) {
    for (const QString& table : tempTables_) db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table), &ignored);
  }
  tempTables_.clear();
  condition_.clear();
  parameters_.clear();
}

}  // namespace host
