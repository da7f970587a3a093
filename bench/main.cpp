// quennet_bench: measures the search run, the record form, the result list, New Item,
// and export and import of 100 000 documents on demo catalogues and prints a table
// with the ratio of each search to its one-statement limit and of each transfer to
// its target. Usage: quennet_bench [--runs N] [--only TEXT] CATALOGUE_DIR...
// (bench/run makes the catalogues and passes them.) The record form, the result list
// and New Item run in processes of their own, started from this executable with
// --record-form-worker DIR RUNS IDS, --result-list-worker DIR RUNS and
// --new-item-worker.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "bench/benchsupport.h"
#include "bench/formbench.h"
#include "bench/limits.h"
#include "bench/listbench.h"
#include "bench/newitembench.h"
#include "bench/searchbench.h"
#include "bench/timing.h"
#include "bench/transferbench.h"
#include "host/messages/messages.h"
#include "host/tables/tcursor.h"
#include "search/tablework.h"
#include "tests/reference/recordbyrecordwork.h"

namespace {

QTextStream out(stdout);

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 1); }
QString mb(long kilobytes) { return QString::number(kilobytes / 1024.0, 'f', 0); }

void row(const QString& catalogue, const bench::Sample& sample, const QString& ratio, const QString& note) {
  out << "| " << catalogue << " | " << sample.name << " | " << ms(sample.median()) << " | " << ms(sample.minimum())
      << " | " << ms(sample.maximum()) << " | " << ratio << " | " << mb(sample.peakKilobytes) << " | " << note
      << " |\n";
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

void benchCatalogue(const QString& directory, const QString& executable, int runs, const QString& only) {
  bench::useCatalogue(directory);
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  const QString label = QString::number(documentCount());

  const QString answers = QDir(directory).filePath(QStringLiteral("bench-private"));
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
        limit.seconds << bench::timed([&] { bench::runLimit(directory, mix, answers); });
        search.seconds << bench::timed([&] { bench::runSearch(mix); });
        ratios << search.seconds.last() / limit.seconds.last();
      }
      search.peakKilobytes = bench::peakMemoryKilobytes();
      const QList<qint64> limitIds = bench::limitIds(answers);
      const QList<qint64> searchIds = bench::hitIds();
      const QString same = limitIds == searchIds
                               ? QStringLiteral("%1 IDs, same set").arg(searchIds.size())
                               : QStringLiteral("SETS DIFFER: %1 vs %2").arg(searchIds.size()).arg(limitIds.size());
      QStringList each;
      for (double ratio : ratios) each << QString::number(ratio, 'f', 2);
      if (!recordByRecord) row(label, limit, QStringLiteral("1.00"), QString());
      row(label, search, QString::number(bench::medianOf(ratios), 'f', 2),
          same + QStringLiteral("; pairs: ") + each.join(QLatin1Char(' ')));
    }
    search::useTableWork(nullptr);
  }
  bench::closeFinder();

  if (wanted(only, QStringLiteral("export")) || wanted(only, QStringLiteral("import"))) {
    // The import into a new catalogue does not depend on the catalogue measured: once.
    static bool imported = false;
    const bench::TransferSamples transfer =
        bench::measureTransfer(QDir(directory).filePath(QStringLiteral("bench-transfer")), runs,
                               !imported && wanted(only, QStringLiteral("import")));
    const QString note = transfer.failure.isEmpty() ? QString() : QStringLiteral("FAILED: ") + transfer.failure;
    for (const bench::Sample* sample : {&transfer.exportCsv, &transfer.exportXlsx})
      row(label, *sample,
          QStringLiteral("%1 of the %2 s target")
              .arg(sample->median() / bench::kExportTarget, 0, 'f', 2)
              .arg(bench::kExportTarget),
          note);
    if (!transfer.importCsv.seconds.isEmpty()) {
      imported = true;
      row(label, transfer.importCsv,
          QStringLiteral("%1 of the %2 s target")
              .arg(transfer.importCsv.median() / bench::kImportTarget, 0, 'f', 2)
              .arg(bench::kImportTarget),
          note);
    }
    QDir(QDir(directory).filePath(QStringLiteral("bench-transfer"))).removeRecursively();
  }

  const int filterIds = static_cast<int>(std::min<qint64>(100000, documentCount()));
  if (wanted(only, QStringLiteral("record form"))) {
    for (const bench::Sample& sample : bench::measureRecordFormInOwnProcess(executable, directory, runs, filterIds))
      row(label, sample, QString(), QString());
  }
  if (wanted(only, QStringLiteral("result list"))) {
    const QString copy = copyOfCatalogue(directory, QStringLiteral("-resultlist"));
    for (const bench::Sample& sample : bench::measureResultListInOwnProcess(executable, copy, runs))
      row(label, sample, QString(), QString());
    QDir(copy).removeRecursively();
  }
  if (!wanted(only, QStringLiteral("New Item"))) {
    host::setMessageSink(nullptr);
    return;
  }

  const QString copy = copyOfCatalogue(directory, QStringLiteral("-newitem"));
  bench::useCatalogue(copy);
  const bench::NewItemResult items = bench::measureNewItem(executable, copy, 4, 100);
  bench::Sample newItem;
  newItem.name = QStringLiteral("New Item, 4 processes x 100");
  newItem.seconds << items.seconds;
  newItem.peakKilobytes = items.peakKilobytes;
  const bool sound = items.shared == 0 && items.lost == 0 && items.unseen == 0;
  const double perSecond = items.taken / items.seconds;
  const double counterPerSecond = items.counterSeconds > 0 ? 1 / items.counterSeconds : 0;
  row(label, newItem, QString(),
      QStringLiteral("%1 numbers/s, %2 taken, %3 refused; one counter transaction %4 ms (%5/s), ratio %6; %7%8")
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
          .arg(items.boxes.isEmpty() ? QString() : QStringLiteral("; boxes: ") + items.boxes));
  QDir(copy).removeRecursively();
  bench::useCatalogue(directory);
  host::setMessageSink(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  try {
    if (arguments.value(0) == QLatin1String("--record-form-worker")) {
      return bench::recordFormWorker(arguments.value(1), arguments.value(2).toInt(), arguments.value(3).toInt());
    }
    if (arguments.value(0) == QLatin1String("--result-list-worker")) {
      return bench::resultListWorker(arguments.value(1), arguments.value(2).toInt());
    }
    if (arguments.value(0) == QLatin1String("--new-item-worker")) {
      return bench::newItemWorker(arguments.value(1), arguments.value(2).toInt(), arguments.value(3).toInt(),
                                  arguments.value(4));
    }
    int runs = 5;
    QString only;
    while (arguments.value(0) == QLatin1String("--runs") || arguments.value(0) == QLatin1String("--only")) {
      if (arguments.value(0) == QLatin1String("--runs"))
        runs = arguments.value(1).toInt();
      else
        only = arguments.value(1);
      arguments = arguments.mid(2);
    }
    out << "| documents | measurement | median ms | min ms | max ms | ratio to limit | peak RSS MB | note |\n";
    out << "|---|---|---|---|---|---|---|---|\n";
    for (const QString& directory : arguments) {
      benchCatalogue(QDir(directory).absolutePath(), application.applicationFilePath(), runs, only);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quennet_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
