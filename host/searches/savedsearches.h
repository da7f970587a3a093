#pragma once
// SavedSearches: searches kept under a name in the catalogue (SEARCHES.DB,
// searchtables.h), each either the user's own (seen by that user only) or the
// team's (seen by everyone). A name is unique among the user's own and among the
// team's; the same name may stand for one of each.
//
// Every operation returns false with the reason in lastError(). Saving under a name
// taken is refused with KeyViolation unless replace is asked, so the caller can ask
// the user first. Anyone may replace, rename or remove one of the team's.

#include <QList>
#include <QString>

#include "host/searches/searchtables.h"
#include "host/status.h"

namespace host {

struct SavedSearch {
  QString name;
  bool team = false;  // the team's, else the user's own
  SearchKind kind = SearchKind::Criteria;
  QString text;  // the criteria (criteriatext.h) or the query
  QString savedBy;
  QString savedAt;  // UTC, ISO 8601
};

class SavedSearches {
 public:
  // For this process's user; a test may name another.
  SavedSearches();
  explicit SavedSearches(QString user);

  // Saves search under its name; one of that name already in the same place (the
  // user's own or the team's) is refused with KeyViolation, or replaced when replace.
  bool save(const SavedSearch& search, bool replace);
  // True in *taken when a search of this name is the user's own (team false) or the
  // team's (team true).
  bool isTaken(const QString& name, bool team, bool* taken);
  // The team's and the user's own, by name (letter case aside), the team's first at
  // equal names. None when the catalogue has none yet.
  bool list(QList<SavedSearch>* out);
  bool find(const QString& name, bool team, SavedSearch* out);
  bool remove(const QString& name, bool team);
  // Gives the search a new name (refused with KeyViolation when that is taken).
  bool rename(const QString& name, bool team, const QString& newName);

  Status lastError() const { return error_; }

 private:
  QString ownerOf(bool team) const { return team ? QString() : user_; }
  // Stands cursor on the search of this name and place; false in *found when none.
  bool locate(class tCursor& cursor, const QString& name, bool team, bool* found);
  bool fail(const Status& error);

  QString user_;
  Status error_;
};

}  // namespace host
