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
  quint32 position;
  bool operator<(const OuterKey& other) const { return key != other.key ? key < other.key : position < other.position; }
};

// A match: the outer record's place, then the detail record's place (places fit 32
// bits, which keeps the matches of ten million hits small).
using Match = std::pair<quint32, quint32>;
constexpr qint64 kMostPlaces = 0xffffffffLL;

// What the append writes: for each value in turn, the key of each match's outer record.
struct MatchedKeys {
  const std::vector<std::vector<Match>>* matches = nullptr;
  const std::vector<qint64>* outerKeys = nullptr;
};

// "quennet_keys(?)": the keys of a MatchedKeys bound as a pointer, in order, as a
// table of one column, so that one INSERT ... SELECT writes them.
constexpr const char* kKeyListType = "quennet_keys";

struct KeyListCursor {
  sqlite3_vtab_cursor base{};
  const MatchedKeys* keys = nullptr;
  size_t value = 0;
  size_t at = 0;
  qint64 row = 0;
  // Steps past the values that have no match left.
  void settle() {
    while (keys && value < keys->matches->size() && at >= (*keys->matches)[value].size()) {
      ++value;
      at = 0;
    }
  }
  bool atEnd() const { return !keys || value >= keys->matches->size(); }
  qint64 key() const { return (*keys->outerKeys)[(*keys->matches)[value][at].first]; }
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
  cursor->keys = argc > 0 ? static_cast<const MatchedKeys*>(sqlite3_value_pointer(argv[0], kKeyListType)) : nullptr;
  cursor->value = 0;
  cursor->at = 0;
  cursor->row = 0;
  cursor->settle();
  return SQLITE_OK;
}

int keyListNext(sqlite3_vtab_cursor* base) {
  auto* cursor = reinterpret_cast<KeyListCursor*>(base);
  ++cursor->at;
  ++cursor->row;
  cursor->settle();
  return SQLITE_OK;
}

int keyListEof(sqlite3_vtab_cursor* base) { return reinterpret_cast<KeyListCursor*>(base)->atEnd(); }

int keyListColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const auto* cursor = reinterpret_cast<KeyListCursor*>(base);
  if (column == 0) sqlite3_result_int64(context, cursor->key());
  return SQLITE_OK;
}

int keyListRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = reinterpret_cast<KeyListCursor*>(base)->row;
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
  // Keys by place in record order. Nearly always they ascend, one record each, and
  // are looked up where they stand; otherwise (a NULL joins nothing) through byKey.
  std::vector<qint64> outerKeys;
  std::vector<bool> outerBlank;
  std::vector<OuterKey> byKey;
  bool ascending = true;
  {
    Statement outer(db, scan.outerKeys);
    if (!outer.isValid()) return *error = failure(db, "Cannot read the outer table"), false;
    for (qint64 position = 0; outer.step(); ++position) {
      if (position >= kMostPlaces) return *usable = false, true;
      const int type = sqlite3_column_type(outer.handle(), 0);
      if (type != SQLITE_INTEGER && type != SQLITE_NULL) return *usable = false, true;
      const bool blank = type == SQLITE_NULL;
      const qint64 key = blank ? 0 : outer.integer(0);
      ascending = ascending && !blank && (outerKeys.empty() || key > outerKeys.back());
      outerKeys.push_back(key);
      outerBlank.push_back(blank);
    }
    if (!outer.done()) return *error = failure(db, "Cannot read the outer table"), false;
  }
  if (!ascending) {
    for (size_t place = 0; place < outerKeys.size(); ++place)
      if (!outerBlank[place]) byKey.push_back({outerKeys[place], static_cast<quint32>(place)});
    std::sort(byKey.begin(), byKey.end());
  }
  std::vector<bool>().swap(outerBlank);

  std::vector<std::string> values;
  for (const QString& value : scan.values) values.push_back(folded(value));
  std::vector<std::vector<Match>> matches(values.size());
  {
    Statement detail(db, scan.detailEntries);
    if (!detail.isValid()) return *error = failure(db, "Cannot read the detail table"), false;
    std::string entry;
    std::vector<quint32> places;  // of the outer records with the entry's key
    for (qint64 position = 0; detail.step(); ++position) {
      if (position >= kMostPlaces) return *usable = false, true;
      sqlite3_stmt* row = detail.handle();
      const int type = sqlite3_column_type(row, 0);
      if (type == SQLITE_NULL) continue;
      if (type != SQLITE_INTEGER) return *usable = false, true;
      if (sqlite3_column_type(row, 1) == SQLITE_NULL) continue;
      const qint64 key = sqlite3_column_int64(row, 0);
      places.clear();
      if (ascending) {
        const auto found = std::lower_bound(outerKeys.begin(), outerKeys.end(), key);
        if (found != outerKeys.end() && *found == key)
          places.push_back(static_cast<quint32>(found - outerKeys.begin()));
      } else {
        for (auto at = std::lower_bound(byKey.begin(), byKey.end(), OuterKey{key, 0});
             at != byKey.end() && at->key == key; ++at)
          places.push_back(at->position);
      }
      if (places.empty()) continue;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
      foldUtf8(text, sqlite3_column_bytes(row, 1), &entry);
      for (size_t v = 0; v < values.size(); ++v) {
        if (!holds(entry, values[v], scan.contains)) continue;
        for (const quint32 place : places) matches[v].push_back({place, static_cast<quint32>(position)});
      }
    }
    if (!detail.done()) return *error = failure(db, "Cannot read the detail table"), false;
  }
  std::vector<OuterKey>().swap(byKey);

  // One statement appends them all: row by row, each INSERT would set up its
  // cursors anew, which costs more than the writing.
  bool any = false;
  for (std::vector<Match>& forValue : matches) {
    // Entries were read in their order, so a hit's matches stand in it already.
    std::stable_sort(forValue.begin(), forValue.end(),
                     [](const Match& a, const Match& b) { return a.first < b.first; });
    any = any || !forValue.empty();
  }
  if (!any) return true;
  if (!registerKeyList(db)) return *error = failure(db, "Cannot write the target"), false;
  Statement insert(db, scan.insert);
  if (!insert.isValid()) return *error = failure(db, "Cannot write the target"), false;
  const MatchedKeys keys{&matches, &outerKeys};
  sqlite3_bind_pointer(insert.handle(), 1, const_cast<MatchedKeys*>(&keys), kKeyListType, nullptr);
  if (insert.step() || !insert.done()) return *error = failure(db, "Cannot write the target"), false;
  *appended = sqlite3_changes(db.handle());
  return true;
}

}  // namespace host
