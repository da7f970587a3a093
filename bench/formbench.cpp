#include "bench/formbench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "bench/benchsupport.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formregistry.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"

namespace bench {

namespace {

// On a server a post is a round trip and a commit: the hit table is filled by the
// store's bulk writer, in one transaction, from a scan (a server-side cursor).
void fillHitsOnServer(int count) {
  if (!host::Table(QStringLiteral(":PRIV:SrchHits.DB")).emptyWhole()) throw std::runtime_error("cannot empty the hits");
  const std::unique_ptr<host::StoreTableWriter> writer = host::newTableWriter();
  host::tCursor main;
  if (!writer->open(QStringLiteral(":PRIV:SrchHits.DB")) || !main.open(QStringLiteral("TAVOMAIN.DB")))
    throw std::runtime_error("cannot open the main or the hit table");
  int taken = 0;
  main.scan([&] {
    if (!writer->insert({main.fieldValue(QStringLiteral("ID"))})) throw std::runtime_error("cannot write a hit");
    return ++taken < count;
  });
  if (!writer->commit()) throw std::runtime_error(writer->lastError().message().toStdString());
}

// Fills the hit table with the first `count` IDs of the main table, as a search
// that found them would leave it. It walks record by record (the position map the
// form already holds) rather than scanning, which would read every rowid of the
// table first and count a bench-only 80 MB at 10 000 000 documents into the peak.
void fillHits(int count) {
  if (host::sessionOnServer()) return fillHitsOnServer(count);
  host::tCursor main;
  host::tCursor hits;
  if (!main.open(QStringLiteral("TAVOMAIN.DB")) || !hits.open(QStringLiteral(":PRIV:SrchHits.DB"))) {
    throw std::runtime_error("cannot open the main or the hit table");
  }
  hits.edit();
  hits.empty();
  if (!main.home()) throw std::runtime_error("the main table is empty");
  for (int taken = 0; taken < count; ++taken) {
    hits.insertRecord();
    hits.setFieldValue(QStringLiteral("ID"), main.fieldValue(QStringLiteral("ID")));
    if (!main.nextRecord()) break;
  }
  hits.endEdit();
}

}  // namespace

QList<Sample> measureRecordForm(int runs, int filterIds) {
  QList<Sample> samples;
  host::FormHandle desk;
  // The first open builds what later opens reuse: it is reported on its own.
  const auto closeDesk = [&] {
    if (desk.isOpen()) desk.close();
  };
  samples << measure(
      QStringLiteral("record form: first open"), 1, [&] { desk.open(QStringLiteral("XavDesk.FDL")); }, closeDesk);
  samples << measure(
      QStringLiteral("record form: re-open"), runs, [&] { desk.open(QStringLiteral("XavDesk.FDL")); }, closeDesk);
  host::Form& form = *desk.form();
  samples << measure(QStringLiteral("record form: >>| (jump 1000)"), runs, [&] { push(form, QStringLiteral(">>|")); });
  samples << measure(QStringLiteral("record form: >|| (end)"), runs, [&] { push(form, QStringLiteral(">||")); });
  samples << measure(QStringLiteral("record form: ||< (home)"), runs, [&] { push(form, QStringLiteral("||<")); });
  samples << measure(QStringLiteral("record form: > (next, details shown)"), runs,
                     [&] { push(form, QStringLiteral(">")); });

  // Find: FINDER opens and is closed at once by a queued call that leaves the hits
  // as a search would; the time counts from Done to the filtered view.
  QElapsedTimer filterTimer;
  Sample find;
  find.name = QStringLiteral("record form: Find, %1 hits").arg(filterIds);
  fillHits(filterIds);
  resetPeakMemory();
  for (int run = 0; run < runs; ++run) {
    QTimer::singleShot(0, [&] {
      host::Form* finder = openForm(QStringLiteral("Finder.FDL"));
      if (!finder) {
        std::fprintf(stderr, "quennet_bench: Find opened no Finder.FDL\n");
        std::abort();
      }
      fillHits(filterIds);
      filterTimer.start();
      push(*finder, QStringLiteral("DoneButton"));
    });
    push(form, QStringLiteral("Find"));
    find.seconds << filterTimer.nsecsElapsed() / 1e9;
    const qint64 count = form.value(QStringLiteral("Number_of_Records")).toLongLong();
    if (count != filterIds) throw std::runtime_error("Find did not show the hits");
  }
  find.peakKilobytes = peakMemoryKilobytes();
  samples << find;
  samples << measure(QStringLiteral("record form: Reset"), runs, [&] { push(form, QStringLiteral("Reset")); });
  desk.close();
  return samples;
}

int recordFormWorker(const Catalogue& catalogue, int runs, int filterIds) {
  QElapsedTimer whole;
  whole.start();
  // A private space of its own: nothing the parent process left there is read.
  useCatalogue(catalogue, QStringLiteral("form"));
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  long processPeak = peakMemoryKilobytes();  // before the first measurement resets the mark
  QList<Sample> samples;
  try {
    samples = measureRecordForm(runs, filterIds);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quennet_bench: record form: %s\n", failure.what());
    host::setMessageSink(nullptr);
    return 1;
  }
  host::setMessageSink(nullptr);
  for (const Sample& sample : samples) processPeak = std::max(processPeak, sample.peakKilobytes);
  processPeak = std::max(processPeak, peakMemoryKilobytes());
  Sample wholeRun;
  wholeRun.name = QStringLiteral("record form: its own process, whole run");
  wholeRun.peakKilobytes = processPeak;
  wholeRun.seconds << whole.nsecsElapsed() / 1e9;
  printWorkerSamples(samples << wholeRun);
  return 0;
}

QList<Sample> measureRecordFormInOwnProcess(const QString& executable, const Catalogue& catalogue, int runs,
                                            int filterIds) {
  return samplesOfWorker(executable, {QStringLiteral("--record-form-worker"), catalogue.folder, QString::number(runs),
                                      QString::number(filterIds), catalogue.schema});
}

}  // namespace bench
