#include "host/searches/searchrunner.h"

namespace host {

namespace {

SearchRunner::Runner& runnerFor(SearchKind kind) {
  static SearchRunner::Runner criteria;
  static SearchRunner::Runner anywhere;
  return kind == SearchKind::Criteria ? criteria : anywhere;
}

}  // namespace

void SearchRunner::setCriteriaRunner(Runner runner) { runnerFor(SearchKind::Criteria) = std::move(runner); }

void SearchRunner::setAnywhereRunner(std::function<bool(const QString& query)> runner) {
  if (!runner) {
    runnerFor(SearchKind::Anywhere) = nullptr;
    return;
  }
  runnerFor(SearchKind::Anywhere) = [runner = std::move(runner)](const QString& query, QString* failure) {
    if (runner(query)) return true;
    *failure = QStringLiteral("Find Anywhere could not run the query");
    return false;
  };
}

bool SearchRunner::canRun(SearchKind kind) { return bool(runnerFor(kind)); }

bool SearchRunner::run(SearchKind kind, const QString& text, QString* failure) {
  const Runner& runner = runnerFor(kind);
  if (!runner) {
    *failure = kind == SearchKind::Criteria ? QStringLiteral("The search form FINDER is not available")
                                            : QStringLiteral("Find Anywhere is not available");
    return false;
  }
  return runner(text, failure);
}

}  // namespace host
