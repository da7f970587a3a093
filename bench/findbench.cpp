// quennet_find_bench: Find Anywhere measured on demo catalogues, on the folder store
// and, with QUENNET_BENCH_SERVER set (benchcatalogue.h), on each folder's copy on the
// server. It prints one markdown table: building the index and its size against the
// tables it covers; each query's count (limit 0) and its first 50 ranked rows against
// the query's hand-written limit (findqueries.h), run in alternate pairs with the IDs
// compared on every pair; a record form post's index update; and the search term
// report of 50 lines. Targets are those of 1 000 000 documents (the ratios hold at
// every size). Usage: quennet_find_bench [--runs N] [--only TEXT]
// [--stores folder|server|both] CATALOGUE_DIR... (bench/run passes its catalogues.)

#include <QApplication>
#include <QSet>
#include <QTextStream>
#include <stdexcept>

#include "bench/benchcatalogue.h"
#include "bench/benchsupport.h"
#include "bench/findlimits.h"
#include "bench/findqueries.h"
#include "bench/timing.h"
#include "host/messages/messages.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/tcursor.h"

namespace {

QTextStream out(stdout);

constexpr qint64 kMillion = 1000000;
constexpr int kFirstRows = 50;
constexpr qint64 kFewMatches = 10000;

struct Options {
  int runs = 5;
  QString only;
  QString stores = QStringLiteral("both");
  QStringList folders;
};

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 1); }

bool wanted(const Options& options, const QString& name) {
  return options.only.isEmpty() || name.contains(options.only, Qt::CaseInsensitive);
}

// One line of the table. target: what the measurement must meet, empty for none;
// met: whether it did.
bool failed = false;
void row(const QString& documents, const QString& store, const bench::Sample& sample, const QString& limitMs,
         const QString& ratio, const QString& target, bool met, const QString& note) {
  if (!met) failed = true;
  out << "| " << documents << " | " << store << " | " << sample.name << " | " << ms(sample.median()) << " | "
      << ms(sample.minimum()) << " | " << ms(sample.maximum()) << " | " << limitMs << " | " << ratio << " | " << target
      << (target.isEmpty() ? ""
          : met            ? " met"
                           : " **MISSED**")
      << " | " << note << " |\n";
  out.flush();
}

void check(bool ok, const host::FullTextSearch& search, const QString& what) {
  if (!ok) throw std::runtime_error((what + QStringLiteral(": ") + search.errorText()).toStdString());
}

qint64 documentCount() {
  host::tCursor main;
  if (!main.open(QStringLiteral("TAVOMAIN.DB"))) throw std::runtime_error("cannot open the main table");
  return main.nRecords();
}

void measureBuild(const bench::Catalogue& catalogue, const QString& documents, bench::FindLimit& limit) {
  const bool large = documents.toLongLong() >= kMillion;
  const double buildTarget = catalogue.onServer() ? 120.0 : 60.0;
  host::FullTextSearch search;
  bench::Sample build;
  build.name = QStringLiteral("build the index (rebuild)");
  bench::resetPeakMemory();
  build.seconds << bench::timed([&] { check(search.rebuild(), search, QStringLiteral("rebuild")); });
  build.peakKilobytes = bench::peakMemoryKilobytes();
  row(documents, catalogue.storeName(), build, {}, {}, large ? QStringLiteral("<= %1 s").arg(buildTarget) : QString(),
      !large || build.median() <= buildTarget, QStringLiteral("peak %1 MB").arg(build.peakKilobytes / 1024));
  qint64 index = 0, covered = 0;
  limit.sizes(&index, &covered);
  const double times = covered > 0 ? double(index) / double(covered) : 0;
  bench::Sample size;
  size.name = QStringLiteral("index size / covered tables");
  size.seconds << 0;
  row(documents, catalogue.storeName(), size, {}, QString::number(times, 'f', 2), QStringLiteral("<= 1.50x"),
      times <= 1.5, QStringLiteral("index %1 MB, covered tables %2 MB").arg(index >> 20).arg(covered >> 20));
}

// The query's count, then its first 50 by rank, each against its limit in
// alternate pairs; the IDs are compared on every pair.
void measureQuery(const bench::Catalogue& catalogue, const QString& documents, const Options& options,
                  bench::FindLimit& limit, const bench::FindQuery& query) {
  const bool large = documents.toLongLong() >= kMillion;
  const double most = catalogue.onServer() ? 2.0 : 1.5;
  host::FullTextSearch search;
  for (const bool ranked : {false, true}) {
    bench::Sample engine, statement;
    engine.name = (ranked ? QStringLiteral("first 50: ") : QStringLiteral("count: ")) + query.name +
                  QStringLiteral(" (") + query.text + QLatin1Char(')');
    statement.name = engine.name;
    QStringList differences;
    qint64 found = 0;
    QList<double> ratios;
    bench::resetPeakMemory();
    for (int pair = 0; pair < options.runs; ++pair) {
      qint64 limitCount = 0;
      QList<qint64> limitIds;
      statement.seconds << bench::timed([&] {
        if (ranked)
          limitIds = limit.ranked(query, kFirstRows);
        else
          limitCount = limit.count(query);
      });
      host::FullTextHits hits;
      engine.seconds << bench::timed([&] {
        check(search.run(query.text, host::FullTextOrder::Rank, ranked ? kFirstRows : 0, &hits), search, query.text);
      });
      ratios << engine.seconds.last() / statement.seconds.last();
      found = hits.count;
      const QList<qint64> engineIds(hits.ids.cbegin(), hits.ids.cend());
      if (!ranked && limitCount != hits.count)
        differences << QStringLiteral("count %1 vs limit %2").arg(hits.count).arg(limitCount);
      if (ranked && engineIds != limitIds) {
        int at = 0;
        while (at < engineIds.size() && at < limitIds.size() && engineIds[at] == limitIds[at]) ++at;
        differences << QStringLiteral("rows differ from row %1 (%2 vs limit %3 rows)")
                           .arg(at + 1)
                           .arg(engineIds.size())
                           .arg(limitIds.size());
      }
    }
    engine.peakKilobytes = bench::peakMemoryKilobytes();
    const double ratio = bench::medianOf(ratios);
    // The time each kind must keep to at 1 000 000 documents, on top of the ratio.
    double targetMs = 0;
    if (query.kind == bench::FindQuery::Kind::PhraseOrNear)
      targetMs = 100;
    else if (query.kind == bench::FindQuery::Kind::LeadingWildcard)
      targetMs = 300;
    else if (!ranked)
      targetMs = 30;
    else if (found < kFewMatches)
      targetMs = 50;
    QString target = QStringLiteral("<= %1x").arg(most, 0, 'f', 1);
    bool met = ratio <= most;
    if (large && targetMs > 0) {
      target += QStringLiteral(", <= %1 ms").arg(targetMs);
      met = met && engine.median() * 1000 <= targetMs;
    }
    QStringList each;
    for (const double one : ratios) each << QString::number(one, 'f', 2);
    const QString same = differences.isEmpty()
                             ? QStringLiteral("%1 found, same IDs on every pair").arg(found)
                             : QStringLiteral("**IDS DIFFER FROM THE LIMIT**: ") + differences.first();
    row(documents, catalogue.storeName(), engine, ms(statement.median()), QString::number(ratio, 'f', 2), target,
        met && differences.isEmpty(), same + QStringLiteral("; pairs: ") + each.join(QLatin1Char(' ')));
  }
}

// A post of the record form's kind through tCursor, then the next search, which takes
// the post into the index first on either store (the folder store also takes its own
// posts in at bringUpToDate; the server only before a search and at open, where
// bringUpToDate also compares the index with the whole catalogue). Beside it, the same
// search with nothing to take in: what every search pays to find the index current.
void measurePost(const bench::Catalogue& catalogue, const QString& documents, const Options& options) {
  host::tCursor main;
  if (!main.open(QStringLiteral("TAVOMAIN.DB")) || !main.moveToRecord(documents.toLongLong() / 2))
    throw std::runtime_error("cannot open the main table on a document");
  const qint64 id = main.fieldValue(QStringLiteral("ID")).toLongLong();
  const QString title = main.fieldValue(QStringLiteral("Title")).toString();
  const QString probe = QStringLiteral("benchpostprobe id:%1").arg(id);
  host::FullTextSearch search;
  check(search.bringUpToDate(), search, QStringLiteral("bring the index up to date"));
  bench::Sample update, current;
  update.name = QStringLiteral("index update after a record post (the next search: %1)").arg(probe);
  current.name = QStringLiteral("the same search, nothing to take in");
  QString note;
  const auto find = [&](bool marked) {
    host::FullTextHits hits;
    check(search.run(probe, host::FullTextOrder::Id, 0, &hits), search, probe);
    if (hits.count != (marked ? 1 : 0))
      note = QStringLiteral("**THE INDEX MISSED THE POST**: %1 finds %2").arg(probe).arg(hits.count);
  };
  for (int run = 0; run < options.runs * 2; ++run) {
    const bool marked = run % 2 == 0;
    if (!main.edit() ||
        !main.setFieldValue(QStringLiteral("Title"),
                            marked ? title.left(60) + QStringLiteral(" benchpostprobe") : title) ||
        !main.endEdit())
      throw std::runtime_error("the post of the title was refused");
    update.seconds << bench::timed([&] { find(marked); });
    current.seconds << bench::timed([&] { find(marked); });
  }
  main.close();
  const bool caught = note.isEmpty();
  if (caught)
    note = QStringLiteral(
               "document %1, its title changed and put back in turn; limit: the same search with "
               "nothing to take in")
               .arg(id);
  row(documents, catalogue.storeName(), update, ms(current.median()),
      QString::number(update.median() / current.median(), 'f', 2), QStringLiteral("<= 2 ms"),
      update.median() <= 0.002 && caught, note);
  row(documents, catalogue.storeName(), current, {}, {}, {}, true, {});
}

// The search term report's work: each line run on its own for every document it
// finds, and their union.
void measureTermReport(const bench::Catalogue& catalogue, const QString& documents, const Options& options) {
  const bool large = documents.toLongLong() >= kMillion;
  host::FullTextSearch search;
  bench::Sample report;
  report.name = QStringLiteral("search term report, 50 lines");
  qint64 total = 0, lines = 0;
  bench::resetPeakMemory();
  for (int run = 0; run < std::max(1, options.runs / 2); ++run) {
    report.seconds << bench::timed([&] {
      QSet<qint64> all;
      lines = 0;
      for (const QString& line : bench::termReportLines()) {
        host::FullTextHits hits;
        check(search.run(line, host::FullTextOrder::Id, -1, &hits), search, line);
        lines += hits.count;
        for (const qint64 id : hits.ids) all.insert(id);
      }
      total = all.size();
    });
  }
  report.peakKilobytes = bench::peakMemoryKilobytes();
  row(documents, catalogue.storeName(), report, {}, {}, large ? QStringLiteral("<= 3 s") : QString(),
      !large || report.median() <= 3.0,
      QStringLiteral("%1 documents in the union of %2 found by the lines; peak %3 MB")
          .arg(total)
          .arg(lines)
          .arg(report.peakKilobytes / 1024));
}

void benchCatalogue(const bench::Catalogue& catalogue, const Options& options) {
  bench::useCatalogue(catalogue);
  const QString documents = QString::number(documentCount());
  auto limit = bench::FindLimit::on(catalogue);
  if (wanted(options, QStringLiteral("build the index"))) measureBuild(catalogue, documents, *limit);
  host::FullTextSearch search;
  check(search.bringUpToDate(), search, QStringLiteral("bring the index up to date"));
  for (const bench::FindQuery& query : bench::findQueries())
    if (wanted(options, query.name)) measureQuery(catalogue, documents, options, *limit, query);
  if (wanted(options, QStringLiteral("index update"))) measurePost(catalogue, documents, options);
  if (wanted(options, QStringLiteral("term report"))) measureTermReport(catalogue, documents, options);
}

bool readOptions(const QStringList& arguments, Options* options) {
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == QLatin1String("--runs") && hasValue)
      options->runs = std::max(1, arguments[++i].toInt());
    else if (argument == QLatin1String("--only") && hasValue)
      options->only = arguments[++i];
    else if (argument == QLatin1String("--stores") && hasValue)
      options->stores = arguments[++i];
    else if (argument.startsWith(QLatin1String("--")))
      return false;
    else
      options->folders << argument;
  }
  return !options->folders.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Options options;
  if (!readOptions(application.arguments().mid(1), &options)) {
    out << "usage: quennet_find_bench [--runs N] [--only TEXT] [--stores folder|server|both] CATALOGUE_DIR...\n";
    return 2;
  }
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  out << "| documents | store | measurement | median ms | min ms | max ms | limit ms | ratio | target | note |\n"
      << "|---|---|---|---|---|---|---|---|---|---|\n";
  for (const QString& folder : options.folders) {
    QList<bench::Catalogue> catalogues;
    if (options.stores != QLatin1String("server")) catalogues << bench::Catalogue{folder, {}};
    if (options.stores != QLatin1String("folder") && !bench::benchServer().isEmpty())
      catalogues << bench::Catalogue{folder, bench::serverSchemaFor(folder)};
    for (const bench::Catalogue& catalogue : catalogues) {
      try {
        benchCatalogue(catalogue, options);
      } catch (const std::exception& problem) {
        failed = true;
        out << "| " << folder << " | " << catalogue.storeName() << " | **FAILED** | | | | | | | "
            << QString::fromUtf8(problem.what()) << " |\n";
        out.flush();
      }
    }
  }
  return failed ? 1 : 0;
}
