#include "bench/formbench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bench/benchsupport.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/tables/tcursor.h"

namespace bench {

namespace {

// Fills the hit table with the first `count` IDs of the main table, as a search
// that found them would leave it.
void fillHits(int count) {
  host::tCursor main;
  host::tCursor hits;
  if (!main.open(QStringLiteral("TAVOMAIN.DB")) || !hits.open(QStringLiteral(":PRIV:SrchHits.DB"))) {
    throw std::runtime_error("cannot open the main or the hit table");
  }
  hits.edit();
  hits.empty();
  int taken = 0;
  main.scan([&] {
    hits.insertRecord();
    hits.setFieldValue(QStringLiteral("ID"), main.fieldValue(QStringLiteral("ID")));
    return ++taken < count;
  });
  hits.endEdit();
}

}  // namespace

QList<Sample> measureRecordForm(int runs, int filterIds) {
  QList<Sample> samples;
  host::FormHandle desk;
  samples << measure(
      QStringLiteral("record form: open"), runs, [&] { desk.open(QStringLiteral("XavDesk.FDL")); },
      [&] {
        if (desk.isOpen()) desk.close();
      });
  host::Form& form = *desk.form();
  samples << measure(QStringLiteral("record form: >>| (jump 1000)"), runs, [&] { push(form, QStringLiteral(">>|")); });
  samples << measure(QStringLiteral("record form: >|| (end)"), runs, [&] { push(form, QStringLiteral(">||")); });
  samples << measure(QStringLiteral("record form: ||< (home)"), runs, [&] { push(form, QStringLiteral("||<")); });
  samples << measure(QStringLiteral("record form: > (next, details shown)"), runs, [&] { push(form, QStringLiteral(">")); });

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

}  // namespace bench
