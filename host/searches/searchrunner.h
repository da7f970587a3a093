#pragma once
// SearchRunner: runs a saved or logged search again, through whichever window runs
// searches of its kind. The search form registers the runner of FINDER's criteria,
// the Find Anywhere window the runner of its queries; each takes the search as the
// log and saved searches keep it (criteriatext.h for criteria) and runs it as the
// user would, the run being logged as any other. run() is false with the reason when
// no runner of that kind is registered, or the runner refused (a text it cannot
// read, a window that cannot open).

#include <QString>
#include <functional>

#include "host/searches/searchtables.h"

namespace host {

class SearchRunner {
 public:
  // A runner returns false with the reason in *failure.
  using Runner = std::function<bool(const QString& text, QString* failure)>;

  static void setCriteriaRunner(Runner runner);
  // What the Find Anywhere window registers: runs the query as if typed there.
  static void setAnywhereRunner(std::function<bool(const QString& query)> runner);
  static bool canRun(SearchKind kind);
  // False with the reason in *failure.
  static bool run(SearchKind kind, const QString& text, QString* failure);
};

}  // namespace host
