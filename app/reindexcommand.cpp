#include "app/reindexcommand.h"

#include <QElapsedTimer>

#include "app/hostcommands.h"
#include "host/tables/fulltextsearch.h"

namespace {

constexpr int kCannotRead = 3;

}  // namespace

int runReindex(const CommandCall& call) {
  if (!applyFolders(call)) return kCannotRead;
  host::FullTextSearch search;
  QElapsedTimer clock;
  clock.start();
  qint64 shownAt = -1;
  qint64 documents = 0;
  const bool built = search.rebuild([&](qint64 done, qint64 total) {
    documents = total;
    // A line a second at most, and the last one.
    if (done == total || shownAt < 0 || clock.elapsed() - shownAt >= 1000) {
      call.err << "Indexed " << done << " of " << total << " documents\n";
      call.err.flush();
      shownAt = clock.elapsed();
    }
    return true;
  });
  if (!built) {
    call.err << "reindex: " << search.errorText() << '\n';
    return kCannotRead;
  }
  call.out << "The search index holds the " << documents << " documents of the catalogue (built in "
           << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s).\n";
  return 0;
}
