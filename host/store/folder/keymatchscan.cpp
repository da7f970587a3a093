#include "host/store/folder/internal/keymatchscan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/values/textfold.h"

namespace host {

namespace {

Status failure(const Database& db, const char* what) {
  return {StatusCode::Io, QStringLiteral("%1: %2").arg(QLatin1String(what), db.lastStatus().message())};
}

std::string folded(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  std::string out;
  foldUtf8(utf8.constData(), utf8.size(), &out);
  return out;
}

// As instr(text, value) > 0 on valid UTF-8: a run of whole characters is a run of bytes.
bool holds(const std::string& text, const std::string& value, bool contains) {
  if (!contains) return text == value;
  return value.empty() || std::search(text.begin(), text.end(), value.begin(), value.end()) != text.end();
}

// An outer record's key and its place in the outer table's record order.
struct OuterKey {
  qint64 key;
  qint64 position;
  bool operator<(const OuterKey& other) const { return key != other.key ? key < other.key : position < other.position; }
};

// A match: the outer record's place, then the detail record's place.
using Match = std::pair<qint64, qint64>;

// "quennet_keys(?)": the keys of a std::vector<qint64> bound as a pointer, in order,
// as a table of one column, so that one INSERT ... SELECT writes them.
constexpr const char* kKeyListType = "quennet_keys";

struct KeyListCursor {
  sqlite3_vtab_cursor base{};
  const std::vector<qint64>* keys = nullptr;
  size_t at = 0;
};

int keyListConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
  const int result = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, list HIDDEN)");
  if (result != SQLITE_OK) return result;
  *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
  if (!*table) return SQLITE_NOMEM;
  std::memset(*table, 0, sizeof(sqlite3_vtab));
  return SQLITE_OK;
}

int keyListDisconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

// Only a scan with the list given can run.
int keyListBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (constraint.iColumn == 1 && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ && constraint.usable) {
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->estimatedCost = 1;
      return SQLITE_OK;
    }
  }
  return SQLITE_CONSTRAINT;
}

int keyListOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
  *cursor = &(new KeyListCursor)->base;
  return SQLITE_OK;
}

int keyListClose(sqlite3_vtab_cursor* cursor) {
  delete reinterpret_cast<KeyListCursor*>(cursor);
  return SQLITE_OK;
}

int keyListFilter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv) {
  auto* cursor = reinterpret_cast<KeyListCursor*>(base);
  cursor->keys =
      argc > 0 ? static_cast<const std::vector<qint64>*>(sqlite3_value_pointer(argv[0], kKeyListType)) : nullptr;
  cursor->at = 0;
  return SQLITE_OK;
}

int keyListNext(sqlite3_vtab_cursor* base) {
  ++reinterpret_cast<KeyListCursor*>(base)->at;
  return SQLITE_OK;
}

int keyListEof(sqlite3_vtab_cursor* base) {
  const auto* cursor = reinterpret_cast<KeyListCursor*>(base);
  return !cursor->keys || cursor->at >= cursor->keys->size();
}

int keyListColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const auto* cursor = reinterpret_cast<KeyListCursor*>(base);
  if (column == 0) sqlite3_result_int64(context, (*cursor->keys)[cursor->at]);
  return SQLITE_OK;
}

int keyListRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(reinterpret_cast<KeyListCursor*>(base)->at);
  return SQLITE_OK;
}

bool registerKeyList(Database& db) {
  static const sqlite3_module module = {0,          nullptr,       keyListConnect, keyListBestIndex, keyListDisconnect,
                                        nullptr,    keyListOpen,   keyListClose,   keyListFilter,    keyListNext,
                                        keyListEof, keyListColumn, keyListRowid,   nullptr,          nullptr,
                                        nullptr,    nullptr,       nullptr,        nullptr,          nullptr,
                                        nullptr,    nullptr,       nullptr,        nullptr};
  return sqlite3_create_module_v2(db.handle(), kKeyListType, &module, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool appendMatchesByScan(Database& db, const KeyMatchScan& scan, qint64* appended, bool* usable, Status* error) {
  *appended = 0;
  *usable = true;
  std::vector<qint64> outerKeys;  // by place in record order; NULL keys join nothing
  std::vector<OuterKey> byKey;
  {
    Statement outer(db, scan.outerKeys);
    if (!outer.isValid()) return *error = failure(db, "Cannot read the outer table"), false;
    for (qint64 position = 0; outer.step(); ++position) {
      const int type = sqlite3_column_type(outer.handle(), 0);
      if (type == SQLITE_NULL) {
        outerKeys.push_back(0);
        continue;
      }
      if (type != SQLITE_INTEGER) return *usable = false, true;
      outerKeys.push_back(outer.integer(0));
      byKey.push_back({outerKeys.back(), position});
    }
    if (!outer.done()) return *error = failure(db, "Cannot read the outer table"), false;
  }
  std::sort(byKey.begin(), byKey.end());

  std::vector<std::string> values;
  for (const QString& value : scan.values) values.push_back(folded(value));
  std::vector<std::vector<Match>> matches(values.size());
  {
    Statement detail(db, scan.detailEntries);
    if (!detail.isValid()) return *error = failure(db, "Cannot read the detail table"), false;
    std::string entry;
    for (qint64 position = 0; detail.step(); ++position) {
      sqlite3_stmt* row = detail.handle();
      const int type = sqlite3_column_type(row, 0);
      if (type == SQLITE_NULL) continue;
      if (type != SQLITE_INTEGER) return *usable = false, true;
      if (sqlite3_column_type(row, 1) == SQLITE_NULL) continue;
      const qint64 key = sqlite3_column_int64(row, 0);
      const auto first = std::lower_bound(byKey.begin(), byKey.end(), OuterKey{key, -1});
      if (first == byKey.end() || first->key != key) continue;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
      foldUtf8(text, sqlite3_column_bytes(row, 1), &entry);
      for (size_t v = 0; v < values.size(); ++v) {
        if (!holds(entry, values[v], scan.contains)) continue;
        for (auto outer = first; outer != byKey.end() && outer->key == key; ++outer)
          matches[v].push_back({outer->position, position});
      }
    }
    if (!detail.done()) return *error = failure(db, "Cannot read the detail table"), false;
  }

  // One statement appends them all: row by row, each INSERT would set up its
  // cursors anew, which costs more than the writing.
  std::vector<qint64> keys;
  for (std::vector<Match>& forValue : matches) {
    std::sort(forValue.begin(), forValue.end());
    for (const Match& match : forValue) keys.push_back(outerKeys[match.first]);
  }
  if (keys.empty()) return true;
  if (!registerKeyList(db)) return *error = failure(db, "Cannot write the target"), false;
  Statement insert(db, scan.insert);
  if (!insert.isValid()) return *error = failure(db, "Cannot write the target"), false;
  sqlite3_bind_pointer(insert.handle(), 1, &keys, kKeyListType, nullptr);
  if (insert.step() || !insert.done()) return *error = failure(db, "Cannot write the target"), false;
  *appended = sqlite3_changes(db.handle());
  return true;
}

}  // namespace host
