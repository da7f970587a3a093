/*
 * Turns a filter, a criterion text per field, into one SQL condition and the parameters to bind to
 * it. Long lists of alternatives go into TEMP tables that the condition probes with IN; other
 * criteria are translated into expressions. The TEMP tables belong to the connection that build
 * was given, so drop must run on that same connection before the filter is discarded, unless the
 * connection itself closes.
 */
#include "host/store/folder/internal/cursorfilter.h"

#include <algorithm>

#include "host/criteria/criterion.h"
#include "host/store/folder/internal/folderdialect.h"
#include "host/values/textfold.h"

namespace host {

namespace {

using NumberSet = std::shared_ptr<const std::vector<qint64>>;

// Reads "12 OR 57 OR 103": unsigned decimal numbers joined by exactly " OR ", each
// within [low, high]. False for any other text, which then goes the general way.
bool readNumberList(const QString& text, qint64 low, qint64 high, std::vector<qint64>* out) {
  // *out is written only on success. No sign is accepted, so a list with a negative number goes
  // the general way even where low would allow it.
  const QChar* at = text.constData();
  const QChar* end = at + text.size();
  std::vector<qint64> values;
  values.reserve(static_cast<size_t>(text.size() / 6 + 1));
  while (true) {
    if (at == end || at->unicode() < '0' || at->unicode() > '9') return false;
    qint64 value = 0;
    while (at != end && at->unicode() >= '0' && at->unicode() <= '9') {
      value = value * 10 + (at->unicode() - '0');
      // Checked after each digit, so the number cannot overflow however long the text: with high
      // 32767, "32768" is refused at its last digit.
      if (value > high) return false;
      ++at;
    }
    if (value < low) return false;
    values.push_back(value);
    if (at == end) break;
    // Five characters are the separator and at least one digit, so a text ending in " OR " is
    // refused.
    if (end - at < 5 || at[0] != QLatin1Char(' ') || at[1] != QLatin1Char('O') || at[2] != QLatin1Char('R') ||
        at[3] != QLatin1Char(' ')) {
      return false;
    }
    at += 4;
  }
  // Distinct values in rising order: the INTEGER PRIMARY KEY they are inserted into would refuse a
  // repeat, and the threshold then counts real alternatives.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  *out = std::move(values);
  return true;
}

// The set of the last number list read in this process, by its text and range.
NumberSet numberSet(const QString& text, qint64 low, qint64 high) {
  struct Kept {
    QString text;
    qint64 low = 0, high = 0;
    NumberSet set;
  };
  static Kept kept;
  // The range is part of the match because the same text can be valid for one field type and not
  // another: 40000 fits the wider range but not a Short. The set is shared and const, so filters
  // can hold it without a copy.
  if (kept.set && kept.low == low && kept.high == high && kept.text == text) return kept.set;
  std::vector<qint64> values;
  if (!readNumberList(text, low, high, &values)) return {};
  // Reached only after a successful read, so an unreadable text does not push out the kept set.
  kept = {text, low, high, std::make_shared<const std::vector<qint64>>(std::move(values))};
  return kept.set;
}

// Below this many alternatives a plain expression is as fast as a TEMP table.
constexpr int kTempTableThreshold = 16;

// Names must not repeat within a connection: setGenFilter builds the new filter while the old
// one's tables still exist.
QString nextTempTableName() {
  static quint64 counter = 0;
  return QStringLiteral("quennet_filter_%1").arg(++counter);
}

}  // namespace

// Works on a local result, so *out stays as it was on failure. Conditions are joined by AND in the
// order of the filter's entries.
bool CursorFilter::build(Database& db, const TableStructure& structure, const GenFilter& filter, CursorFilter* out,
                         Status* error) {
  CursorFilter result;
  Status ignored;
  // Drops the TEMP tables made so far, so a filter that fails at its third field leaves none of
  // the first two behind.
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

    // A cheap test before parsing. Sixteen one-digit numbers with their separators already take 76
    // characters, so no list long enough is missed at 32.
    if (!text && it.value().size() >= 2 * kTempTableThreshold) {
      const qint64 low = field.type == FieldType::Short ? -32768 : -2147483648LL;
      const qint64 high = field.type == FieldType::Short ? 32767 : 2147483647LL;
      // A list with fewer than 16 distinct numbers, or one that is not plain numbers in range,
      // falls through to the branches below.
      if (const NumberSet set = numberSet(it.value(), low, high); set && set->size() >= kTempTableThreshold) {
        const QString table = nextTempTableName();
        const QString qualified = QStringLiteral("temp.") + table;
        if (!db.exec(QStringLiteral("CREATE TEMP TABLE %1(v INTEGER PRIMARY KEY)").arg(table), error)) {
          return fail(*error);
        }
        result.tempTables_ << qualified;
        // Sorted values append to the b-tree; one savepoint for the lot.
        db.exec(QStringLiteral("SAVEPOINT quennet_filter"), &ignored);
        Statement insert(db, QStringLiteral("INSERT INTO %1(v) VALUES(?)").arg(qualified));
        for (qint64 value : *set) {
          sqlite3_bind_int64(insert.handle(), 1, value);
          if (sqlite3_step(insert.handle()) != SQLITE_DONE) {
            // Taken before the rollback, whose own statements would replace the connection's last
            // status.
            const Status failure = db.lastStatus();
            // ROLLBACK TO leaves the savepoint open, so it has to be released as well.
            db.exec(QStringLiteral("ROLLBACK TO quennet_filter; RELEASE quennet_filter"), &ignored);
            return fail(failure);
          }
          // SQLite refuses to bind new values to a statement that has been stepped and not reset.
          sqlite3_reset(insert.handle());
        }
        db.exec(QStringLiteral("RELEASE quennet_filter"), &ignored);
        result.condition_ += (result.condition_.isEmpty() ? QString() : QStringLiteral(" AND ")) +
                             QStringLiteral("(%1 IN (SELECT v FROM %2))").arg(column, qualified);
        // Kept only when this is the filter's sole entry and on the first field, where the set by
        // itself says which values of that field pass.
        if (index == 0 && filter.size() == 1) result.firstFieldSet_ = set;
        continue;
      }
    }

    QStringList values;
    // Here the threshold counts repeats too; INSERT OR IGNORE below drops them, including texts
    // that differ but fold to the same value.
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
        // One value that does not suit the field rejects the whole filter.
        const Status check = structure.checkValue(index, value);
        if (!check.isOk()) {
          db.exec(QStringLiteral("ROLLBACK TO quennet_filter; RELEASE quennet_filter"), &ignored);
          return fail({StatusCode::InvalidValue, QStringLiteral("Filter: %1").arg(check.message())});
        }
        const QVariant stored = structure.storedValue(index, value);
        // IN never matches NULL, so a blank alternative would add nothing to the table.
        if (stored.isNull()) continue;
        // Text is stored folded and the column is folded in the probe below, so both sides compare
        // in the same form.
        insert.bind(1, text ? QVariant(foldText(stored.toString())) : stored);
        if (insert.step() || !insert.done()) {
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
    if (!qbe::translateCriterion(it.value(), column, field.type, FolderDialect::instance(), &condition, error)) {
      return fail(*error);
    }
    // A criterion that translates to nothing sets no restriction, and its field is left out.
    if (condition.sql.isEmpty()) continue;
    // The parentheses keep an OR within one criterion from mixing with the AND between fields.
    result.condition_ +=
        (result.condition_.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("(%1)").arg(condition.sql);
    // Appended in the order of the conditions, since callers bind them by position. The TEMP table
    // branches add none.
    result.parameters_ << condition.parameters;
  }
  *out = std::move(result);
  return true;
}

// Leaves an empty filter that can be dropped again. With the connection closed only the members
// are cleared, as its TEMP tables ended with it. Statements naming the tables should be let go
// first, as setGenFilter does.
void CursorFilter::drop(Database& db) {
  Status ignored;
  if (db.isOpen()) {
    for (const QString& table : tempTables_) db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table), &ignored);
  }
  tempTables_.clear();
  firstFieldSet_.reset();
  condition_.clear();
  parameters_.clear();
}

}  // namespace host
