#include "app/indexupkeep.h"

#include <QApplication>
#include <QProgressDialog>

#include "host/messages/messages.h"
#include "host/tables/fulltextsearch.h"

namespace {

using Kind = host::FullTextState::Kind;

// Fewer changed documents than this are taken in without a box: it takes a blink.
constexpr qint64 kQuietChanges = 2000;

// Brings the index up to date from the state it was found in, with a progress box
// that can stop it unless the work is small. False with *failure when stopped or
// when it failed.
bool bringUpToDate(host::FullTextSearch& index, const host::FullTextState& state, QWidget* parent, QString* failure) {
  if (state.kind == Kind::Current) return true;
  if (state.kind == Kind::Behind && state.waiting < kQuietChanges) {
    if (index.bringUpToDate()) return true;
    *failure = index.errorText();
    return false;
  }
  const QString what =
      state.kind == Kind::Damaged    ? QStringLiteral("The search index was damaged: building it again...")
      : state.kind == Kind::Outdated ? QStringLiteral("The search index is outdated: building it again...")
      : state.kind == Kind::Missing  ? QStringLiteral("Building the search index...")
                                     : QStringLiteral("Bringing the search index up to date...");
  QProgressDialog progress(what, QStringLiteral("Stop"), 0, 100, parent);
  progress.setObjectName(QStringLiteral("SearchIndexProgress"));
  progress.setWindowTitle(QStringLiteral("Search Index"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  const bool done = index.bringUpToDate([&](qint64 done, qint64 total) {
    progress.setValue(total > 0 ? int(done * 100 / total) : 0);
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
  progress.reset();
  if (!done) *failure = index.errorText();
  return done;
}

}  // namespace

void upkeepSearchIndex(QWidget* window) {
  host::FullTextSearch index;
  host::FullTextState state;
  if (!index.state(&state)) {
    host::message(QStringLiteral("The search index cannot be read: %1").arg(index.errorText()));
    return;
  }
  // An index never built waits for the first Find Anywhere: most sessions never search.
  if (state.kind == Kind::Current || state.kind == Kind::Missing) return;
  QString failure;
  if (!bringUpToDate(index, state, window, &failure)) {
    host::message(state.kind == Kind::Behind && state.waiting < kQuietChanges
                      ? QStringLiteral("The search index could not take in the latest changes: %1").arg(failure)
                      : QStringLiteral("The search index was not brought up to date (%1); Find Anywhere does it at "
                                       "its next search")
                            .arg(failure));
    return;
  }
  if (state.kind == Kind::Behind && state.waiting < kQuietChanges) return;
  host::message(state.kind == Kind::Damaged ? QStringLiteral("The search index was damaged and has been built again")
                : state.kind == Kind::Outdated
                    ? QStringLiteral("The search index was outdated and has been built again")
                    : QStringLiteral("The search index is up to date"));
}

bool readySearchIndex(QWidget* parent, QString* failure) {
  host::FullTextSearch index;
  host::FullTextState state;
  if (!index.state(&state)) {
    *failure = index.errorText();
    return false;
  }
  return bringUpToDate(index, state, parent, failure);
}
