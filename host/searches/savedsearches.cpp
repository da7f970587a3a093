#include "host/searches/savedsearches.h"

#include <algorithm>

#include "host/store/lockholder.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"

namespace host {

namespace {

constexpr int kNameSize = 80;

Status nameTaken(const QString& name, bool team) {
  return {StatusCode::KeyViolation, team ? QStringLiteral("The team has a saved search named \"%1\"").arg(name)
                                         : QStringLiteral("You have a saved search named \"%1\"").arg(name)};
}

Status noSuchSearch(const QString& name) {
  return {StatusCode::NotFound, QStringLiteral("There is no saved search named \"%1\"").arg(name)};
}

bool checkName(const QString& name, Status* error) {
  if (name.trimmed().isEmpty()) {
    *error = {StatusCode::InvalidValue, QStringLiteral("A saved search needs a name")};
    return false;
  }
  if (name.size() > kNameSize) {
    *error = {StatusCode::InvalidValue,
              QStringLiteral("The name has %1 characters, at most %2 fit").arg(name.size()).arg(kNameSize)};
    return false;
  }
  return true;
}

}  // namespace

SavedSearches::SavedSearches() : SavedSearches(LockHolder::self().user) {}
SavedSearches::SavedSearches(QString user) : user_(std::move(user)) {}

bool SavedSearches::fail(const Status& error) {
  error_ = error;
  return false;
}

bool SavedSearches::locate(tCursor& cursor, const QString& name, bool team, bool* found) {
  *found = false;
  Status wrong;
  if (!checkSearchTable(cursor.structure(), kSavedSearchTable, &wrong)) return fail(wrong);
  const QString owner = ownerOf(team);
  bool at = cursor.locate(1, name);
  while (at) {
    // locate compares text ignoring case; a name is the same name in any case.
    if (cursor.fieldValue(QStringLiteral("Owner")).toString() == owner) {
      *found = true;
      return true;
    }
    at = cursor.locateNext(1, name);
  }
  // A locate that finds no record says so as NotFound: that is the answer, not a failure.
  const Status error = cursor.lastError();
  return error.isOk() || error.code() == StatusCode::NotFound || fail(error);
}

bool SavedSearches::isTaken(const QString& name, bool team, bool* taken) {
  error_ = Status();
  *taken = false;
  if (!Table(kSavedSearchTable).exists()) return true;
  tCursor cursor;
  if (!cursor.open(kSavedSearchTable)) return fail(cursor.lastError());
  return locate(cursor, name, team, taken);
}

bool SavedSearches::save(const SavedSearch& search, bool replace) {
  error_ = Status();
  Status made;
  if (!checkName(search.name, &made) || !ensureSearchTable(kSavedSearchTable, &made)) return fail(made);
  tCursor cursor;
  bool found = false;
  if (!cursor.open(kSavedSearchTable) || !cursor.edit()) return fail(cursor.lastError());
  if (!locate(cursor, search.name, search.team, &found)) return false;
  if (found && !replace) return fail(nameTaken(search.name, search.team));
  const bool written = (found || cursor.insertRecord()) && cursor.setFieldValue(QStringLiteral("Name"), search.name) &&
                       cursor.setFieldValue(QStringLiteral("Owner"), ownerOf(search.team)) &&
                       cursor.setFieldValue(QStringLiteral("Kind"), searchKindCode(search.kind)) &&
                       cursor.setFieldValue(QStringLiteral("Search"), search.text) &&
                       cursor.setFieldValue(QStringLiteral("SavedBy"), user_) &&
                       cursor.setFieldValue(QStringLiteral("SavedAt"), searchTimeNow()) && cursor.updateRecord();
  if (!written) {
    const Status refused = cursor.lastError();
    cursor.cancelRecord();
    return fail(refused);
  }
  return cursor.close() || fail(cursor.lastError());
}

bool SavedSearches::list(QList<SavedSearch>* out) {
  error_ = Status();
  out->clear();
  if (!Table(kSavedSearchTable).exists()) return true;
  tCursor cursor;
  Status wrong;
  if (!cursor.open(kSavedSearchTable)) return fail(cursor.lastError());
  if (!checkSearchTable(cursor.structure(), kSavedSearchTable, &wrong)) return fail(wrong);
  const bool read = cursor.scan([&] {
    const QString owner = cursor.fieldValue(QStringLiteral("Owner")).toString();
    if (!owner.isEmpty() && owner != user_) return true;
    SavedSearch search;
    search.name = cursor.fieldValue(QStringLiteral("Name")).toString();
    search.team = owner.isEmpty();
    searchKindFromCode(cursor.fieldValue(QStringLiteral("Kind")).toString(), &search.kind);
    search.text = cursor.fieldValue(QStringLiteral("Search")).toString();
    search.savedBy = cursor.fieldValue(QStringLiteral("SavedBy")).toString();
    search.savedAt = cursor.fieldValue(QStringLiteral("SavedAt")).toString();
    out->append(search);
    return true;
  });
  if (!read) return fail(cursor.lastError());
  std::stable_sort(out->begin(), out->end(), [](const SavedSearch& a, const SavedSearch& b) {
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.team > b.team;
  });
  return true;
}

bool SavedSearches::find(const QString& name, bool team, SavedSearch* out) {
  QList<SavedSearch> all;
  if (!list(&all)) return false;
  for (const SavedSearch& search : all) {
    if (search.team == team && search.name.compare(name, Qt::CaseInsensitive) == 0) {
      *out = search;
      return true;
    }
  }
  return fail(noSuchSearch(name));
}

bool SavedSearches::remove(const QString& name, bool team) {
  error_ = Status();
  if (!Table(kSavedSearchTable).exists()) return fail(noSuchSearch(name));
  tCursor cursor;
  bool found = false;
  if (!cursor.open(kSavedSearchTable) || !cursor.edit()) return fail(cursor.lastError());
  if (!locate(cursor, name, team, &found)) return false;
  if (!found) return fail(noSuchSearch(name));
  if (!cursor.deleteRecord()) return fail(cursor.lastError());
  return cursor.close() || fail(cursor.lastError());
}

bool SavedSearches::rename(const QString& name, bool team, const QString& newName) {
  error_ = Status();
  Status refused;
  if (!checkName(newName, &refused)) return fail(refused);
  if (!Table(kSavedSearchTable).exists()) return fail(noSuchSearch(name));
  tCursor cursor;
  bool found = false;
  if (!cursor.open(kSavedSearchTable) || !cursor.edit()) return fail(cursor.lastError());
  if (newName.compare(name, Qt::CaseInsensitive) != 0) {
    if (!locate(cursor, newName, team, &found)) return false;
    if (found) return fail(nameTaken(newName, team));
  }
  if (!locate(cursor, name, team, &found)) return false;
  if (!found) return fail(noSuchSearch(name));
  if (!cursor.setFieldValue(QStringLiteral("Name"), newName) || !cursor.updateRecord()) {
    const Status error = cursor.lastError();
    cursor.cancelRecord();
    return fail(error);
  }
  return cursor.close() || fail(cursor.lastError());
}

}  // namespace host
