// quennet_bench: measures the search run, the record form, the result list, New Item,
// and export and import of 100 000 documents on demo catalogues and prints a table
// with the ratio of each search to its one-statement limit and of each transfer to
// its target. Usage: quennet_bench [--runs N] [--only TEXT] [--stores folder|server|both]
// CATALOGUE_DIR... (bench/run makes the catalogues and passes them.) With
// QUENNET_BENCH_SERVER set (benchcatalogue.h), each folder's copy on that server is
// measured after the folder, with its limits on the server, and a table of both
// stores side by side closes the output. The record form, the result list and New
// Item run in processes of their own, started from this executable with
// --record-form-worker DIR RUNS IDS [SCHEMA], --result-list-worker DIR RUNS and
// --new-item-worker DIR INDEX PRESSES START [SCHEMA].

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "bench/benchcatalogue.h"
#include "bench/benchsupport.h"
#include "bench/formbench.h"
#include "bench/limits.h"
#include "bench/listbench.h"
#include "bench/newitembench.h"
#include "bench/searchbench.h"
#include "bench/serverlimits.h"
#include "bench/timing.h"
#include "bench/transferbench.h"
#include "host/messages/messages.h"
#include "host/store/server/connection.h"
#include "host/tables/tcursor.h"
#include "search/tablework.h"
#include "tests/reference/recordbyrecordwork.h"

namespace {

QTextStream out(stdout);

constexpr const char* kUsage =
    "usage: quennet_bench [--runs N] [--only TEXT] [--stores folder|server|both] CATALOGUE_DIR...";

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 1); }
QString mb(long kilobytes) { return QString::number(kilobytes / 1024.0, 'f', 0); }

// What the side-by-side table at the end shows of each row: its median and ratio on
// each store, by documents and measurement, in the order first measured.
struct Summary {
  QString documents;
  QString measurement;
  QString median[2];  // folder, server
  QString ratio[2];
};
QList<Summary> summaries;

void remember(const QString& documents, const QString& store, const bench::Sample& sample, const QString& ratio) {
  const int side = store == QLatin1String("server") ? 1 : 0;
  auto it = std::find_if(summaries.begin(), summaries.end(), [&](const Summary& summary) {
    return summary.documents == documents && summary.measurement == sample.name;
  });
  if (it == summaries.end()) {
    summaries.append({documents, sample.name, {}, {}});
    it = summaries.end() - 1;
  }
  it->median[side] = ms(sample.median());
  it->ratio[side] = ratio;
}

void row(const QString& catalogue, const QString& store, const bench::Sample& sample, const QString& ratio,
         const QString& note) {
  out << "| " << catalogue << " | " << store << " | " << sample.name << " | " << ms(sample.median()) << " | "
      << ms(sample.minimum()) << " | " << ms(sample.maximum()) << " | " << ratio << " | " << mb(sample.peakKilobytes)
      << " | " << note << " |\n";
  out.flush();
  remember(catalogue, store, sample, ratio);
}

void printSideBySide() {
  out << "\n| documents | measurement | folder ms | folder ratio | server ms | server ratio | server / folder |\n";
  out << "|---|---|---|---|---|---|---|\n";
  for (const Summary& summary : summaries) {
    const double folder = summary.median[0].toDouble();
    const double server = summary.median[1].toDouble();
    const QString times = folder > 0 && server > 0 ? QString::number(server / folder, 'f', 2) : QString();
    out << "| " << summary.documents << " | " << summary.measurement << " | " << summary.median[0] << " | "
        << summary.ratio[0] << " | " << summary.median[1] << " | " << summary.ratio[1] << " | " << times << " |\n";
  }
  out.flush();
}

qint64 documentCount() {
  host::tCursor main;
  main.open(QStringLiteral("TAVOMAIN.DB"));
  return main.nRecords();
}

bool wanted(const QString& only, const QString& name) {
  return only.isEmpty() || name.contains(only, Qt::CaseInsensitive);
}

reference::RecordByRecordWork recordByRecordWork;

// A copy of the catalogue's files beside it, for a measurement that changes the
// catalogue: New Item adds documents, and the result list's first sort by a column
// leaves an index on it in the main table, which changes the plans of later limits
// (the 1985-1994 + title limit at 100 000 documents took 164 ms instead of 54).
QString copyOfCatalogue(const QString& directory, const QString& suffix) {
  const QString copy = directory + suffix;
  QDir(copy).removeRecursively();
  QDir().mkpath(copy);
  for (const QString& file : QDir(directory).entryList(QDir::Files))
    QFile::copy(QDir(directory).filePath(file), QDir(copy).filePath(file));
  return copy;
}

// The documents New Item added on a server catalogue, taken out again, so that the
// catalogue measured never grows (a folder catalogue's New Item runs on a copy).
void removeAddedDocuments(const bench::Catalogue& catalogue, qint64 lastBefore) {
  host::server::Connection db;
  host::Status why;
  if (!db.open(bench::benchServer(), &why)) throw std::runtime_error(why.message().toStdString());
  const QString schema = db.quoteIdentifier(catalogue.schema);
  for (const char* table : {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB"}) {
    const host::server::Result removed = db.query(
        QStringLiteral("DELETE FROM %1.%2 WHERE \"ID\" > $1").arg(schema, db.quoteIdentifier(QLatin1String(table))),
        {lastBefore});
    if (!removed.isOk()) throw std::runtime_error(removed.status().message().toStdString());
  }
}

qint64 lastDocument() {
  const QList<qint64> ids = bench::tableIds(QStringLiteral("TAVOMAIN.DB"));
  return ids.isEmpty() ? 0 : ids.last();
}

void benchCatalogue(const bench::Catalogue& catalogue, const QString& executable, int runs, const QString& only) {
  const QString& directory = catalogue.folder;
  const QString store = catalogue.storeName();
  bench::useCatalogue(catalogue);
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  const QString label = QString::number(documentCount());

  const QString answers = bench::privateFolder(catalogue, {});
  for (const bench::SearchMix& mix : bench::searchMixes()) {
    // The set-wise steps and, with fewer runs, the record-by-record ones they replace;
    // --only "search: " leaves the latter out.
    for (const bool recordByRecord : {false, true}) {
      bench::Sample limit, search;
      limit.name = QStringLiteral("limit: ") + mix.name;
      search.name =
          (recordByRecord ? QStringLiteral("search, record by record: ") : QStringLiteral("search: ")) + mix.name;
      if (!wanted(only, search.name)) continue;
      search::useTableWork(recordByRecord ? &recordByRecordWork : nullptr);
      const int pairs = recordByRecord ? std::max(1, runs / 3) : runs;
      QList<double> ratios;
      bench::resetPeakMemory();
      // Limit and search in turn, so that each pair sees the same machine.
      for (int pair = 0; pair < pairs; ++pair) {
        limit.seconds << bench::timed([&] {
          if (catalogue.onServer())
            bench::runServerLimit(catalogue, mix);
          else
            bench::runLimit(directory, mix, answers);
        });
        search.seconds << bench::timed([&] { bench::runSearch(mix); });
        ratios << search.seconds.last() / limit.seconds.last();
      }
      search.peakKilobytes = bench::peakMemoryKilobytes();
      const QList<qint64> limitIds = catalogue.onServer() ? bench::serverLimitIds(catalogue) : bench::limitIds(answers);
      const QList<qint64> searchIds = bench::hitIds();
      const QString same = limitIds == searchIds
                               ? QStringLiteral("%1 IDs, same set").arg(searchIds.size())
                               : QStringLiteral("SETS DIFFER: %1 vs %2").arg(searchIds.size()).arg(limitIds.size());
      QStringList each;
      for (double ratio : ratios) each << QString::number(ratio, 'f', 2);
      if (!recordByRecord) row(label, store, limit, QStringLiteral("1.00"), QString());
      row(label, store, search, QString::number(bench::medianOf(ratios), 'f', 2),
          same + QStringLiteral("; pairs: ") + each.join(QLatin1Char(' ')));
    }
    search::useTableWork(nullptr);
  }
  bench::closeFinder();

  // Export, import and the result list are measured on folder catalogues only: the
  // import makes a folder catalogue, and the list's first-sort row drops an index
  // of the folder's main table file.
  if (!catalogue.onServer() && (wanted(only, QStringLiteral("export")) || wanted(only, QStringLiteral("import")))) {
    // The import into a new catalogue does not depend on the catalogue measured: once.
    static bool imported = false;
    const bench::TransferSamples transfer =
        bench::measureTransfer(QDir(directory).filePath(QStringLiteral("bench-transfer")), runs,
                               !imported && wanted(only, QStringLiteral("import")));
    const QString note = transfer.failure.isEmpty() ? QString() : QStringLiteral("FAILED: ") + transfer.failure;
    for (const bench::Sample* sample : {&transfer.exportCsv, &transfer.exportXlsx})
      row(label, store, *sample,
          QStringLiteral("%1 of the %2 s target")
              .arg(sample->median() / bench::kExportTarget, 0, 'f', 2)
              .arg(bench::kExportTarget),
          note);
    if (!transfer.importCsv.seconds.isEmpty()) {
      imported = true;
      row(label, store, transfer.importCsv,
          QStringLiteral("%1 of the %2 s target")
              .arg(transfer.importCsv.median() / bench::kImportTarget, 0, 'f', 2)
              .arg(bench::kImportTarget),
          note);
    }
    QDir(QDir(directory).filePath(QStringLiteral("bench-transfer"))).removeRecursively();
  }

  const int filterIds = static_cast<int>(std::min<qint64>(100000, documentCount()));
  if (wanted(only, QStringLiteral("record form"))) {
    for (const bench::Sample& sample : bench::measureRecordFormInOwnProcess(executable, catalogue, runs, filterIds))
      row(label, store, sample, QString(), QString());
  }
  if (!catalogue.onServer() && wanted(only, QStringLiteral("result list"))) {
    const QString copy = copyOfCatalogue(directory, QStringLiteral("-resultlist"));
    for (const bench::Sample& sample : bench::measureResultListInOwnProcess(executable, copy, runs))
      row(label, store, sample, QString(), QString());
    QDir(copy).removeRecursively();
  }
  if (!wanted(only, QStringLiteral("New Item"))) {
    host::setMessageSink(nullptr);
    return;
  }

  // Four processes as the target names them, and eight pressing 200 times each, as
  // the contention was first measured.
  for (const auto& [processes, presses] : {std::pair{4, 100}, std::pair{8, 200}}) {
    bench::Catalogue measured = catalogue;
    if (!catalogue.onServer()) {
      measured.folder = copyOfCatalogue(directory, QStringLiteral("-newitem"));
      bench::useCatalogue(measured);
    }
    const qint64 lastBefore = lastDocument();
    const bench::NewItemResult items = bench::measureNewItem(executable, measured, processes, presses);
    bench::Sample newItem;
    newItem.name = QStringLiteral("New Item, %1 processes x %2").arg(processes).arg(presses);
    newItem.seconds << items.seconds;
    newItem.peakKilobytes = items.peakKilobytes;
    const bool sound = items.shared == 0 && items.lost == 0 && items.unseen == 0;
    const double perSecond = items.taken / items.seconds;
    const double counterPerSecond = items.counterSeconds > 0 ? 1 / items.counterSeconds : 0;
    // Target: with every process pressing as fast as it can, at most 1 % of presses
    // refused (a lock held for a moment is waited for, lockwait.h).
    const double refusedShare = 100.0 * items.refused / std::max(1, items.taken + items.refused);
    row(label, store, newItem, QString(),
        QStringLiteral("%1 numbers/s, %2 taken, %3 refused (%9 %, target <= 1 %: %10); one counter transaction %4 ms "
                       "(%5/s), ratio %6; %7%8")
            .arg(perSecond, 0, 'f', 0)
            .arg(items.taken)
            .arg(items.refused)
            .arg(items.counterSeconds * 1000, 0, 'f', 2)
            .arg(counterPerSecond, 0, 'f', 0)
            .arg(counterPerSecond > 0 ? perSecond / counterPerSecond : 0, 0, 'f', 2)
            .arg(sound ? QStringLiteral("every number once")
                       : QStringLiteral("NUMBERS: %1 shared, %2 lost, %3 added unseen")
                             .arg(items.shared)
                             .arg(items.lost)
                             .arg(items.unseen))
            .arg(items.boxes.isEmpty() ? QString() : QStringLiteral("; boxes: ") + items.boxes)
            .arg(refusedShare, 0, 'f', 1)
            .arg(refusedShare <= 1.0 ? QStringLiteral("met") : QStringLiteral("NOT MET")));
    if (catalogue.onServer()) {
      removeAddedDocuments(catalogue, lastBefore);
    } else {
      QDir(measured.folder).removeRecursively();
      bench::useCatalogue(catalogue);
    }
  }
  host::setMessageSink(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  try {
    if (arguments.value(0) == QLatin1String("--record-form-worker")) {
      return bench::recordFormWorker({arguments.value(1), arguments.value(4)}, arguments.value(2).toInt(),
                                     arguments.value(3).toInt());
    }
    if (arguments.value(0) == QLatin1String("--result-list-worker")) {
      return bench::resultListWorker(arguments.value(1), arguments.value(2).toInt());
    }
    if (arguments.value(0) == QLatin1String("--new-item-worker")) {
      return bench::newItemWorker({arguments.value(1), arguments.value(5)}, arguments.value(2).toInt(),
                                  arguments.value(3).toInt(), arguments.value(4));
    }
    int runs = 5;
    QString only;
    QString stores = QStringLiteral("both");
    while (arguments.value(0) == QLatin1String("--runs") || arguments.value(0) == QLatin1String("--only") ||
           arguments.value(0) == QLatin1String("--stores")) {
      if (arguments.value(0) == QLatin1String("--runs"))
        runs = arguments.value(1).toInt();
      else if (arguments.value(0) == QLatin1String("--only"))
        only = arguments.value(1);
      else
        stores = arguments.value(1);
      arguments = arguments.mid(2);
    }
    // Every measurement opens its folder as a catalogue, and opening one that is not
    // there would make it: a mistyped option or folder is refused before anything runs.
    if (arguments.isEmpty()) throw std::runtime_error(kUsage);
    for (const QString& directory : arguments) {
      if (directory.startsWith(QLatin1String("--"))) throw std::runtime_error(kUsage);
      if (!QFileInfo::exists(QDir(directory).filePath(QStringLiteral("TAVOMAIN.DB"))))
        throw std::runtime_error(QStringLiteral("%1 holds no catalogue (make one with: quennet init DIR --demo N)")
                                     .arg(directory)
                                     .toStdString());
    }
    const bool onFolder = stores != QLatin1String("server");
    const bool onServer = stores != QLatin1String("folder") && !bench::benchServer().isEmpty();
    if (stores == QLatin1String("server") && !onServer) throw std::runtime_error("QUENNET_BENCH_SERVER is not set");
    out << "| documents | store | measurement | median ms | min ms | max ms | ratio to limit | peak RSS MB | note |\n";
    out << "|---|---|---|---|---|---|---|---|---|\n";
    for (const QString& directory : arguments) {
      const QString folder = QDir(directory).absolutePath();
      if (onFolder) benchCatalogue({folder, {}}, application.applicationFilePath(), runs, only);
      if (onServer)
        benchCatalogue({folder, bench::serverSchemaFor(folder)}, application.applicationFilePath(), runs, only);
    }
    printSideBySide();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quennet_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
