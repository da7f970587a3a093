/*
 * Measures the result list in a worker process, driving a real main window, record form and list
 * window through the event loop. resultListWorker sets up the session and message sink, runs
 * measureResultList and prints its samples for the parent, which measureResultListInOwnProcess
 * starts the worker from. The measurements share one list window and build on each other: the
 * scrolls use the list the opening left, in the order the last sort left it, and the final ones
 * run on a filtered form. The first sort by Title changes the main table's indexes.
 */
#include "bench/listbench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QWindow>
#include <cstdio>
#include <stdexcept>

#include "app/mainwindow.h"
#include "bench/benchsupport.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formregistry.h"
#include "host/forms/recordlistwindow.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/tables/tcursor.h"

namespace bench {

namespace {

// Positions of the columns in the list's model, as sortByColumn takes them; they must follow the
// list's own column order.
enum Column { Id = 0, Date = 1, Title = 3, Manufacturers = 8 };
constexpr int kScrollSteps = 2000;
constexpr int kPageDowns = 400;

// The wait and the first paint are part of the time measured, as this whole function is the timed
// action.
host::RecordListWindow* openList(MainWindow& window, host::Form& desk) {
  if (!window.showAsList()) throw std::runtime_error("Show as List failed");
  host::RecordListWindow* list = host::RecordListWindow::openFor(desk);
  if (!list) throw std::runtime_error("no list window");
  // Shown as the event loop shows it; then its first rows are read and painted.
  QElapsedTimer waited;
  waited.start();
  // No event loop runs in the worker, so the events that expose the window are processed here, for
  // at most 5 seconds.
  while (!(list->windowHandle() && list->windowHandle()->isExposed()) && waited.elapsed() < 5000) {
    QCoreApplication::processEvents();
  }
  // The loop also ends when the time is up, so the exposure is tested once more.
  if (!list->windowHandle() || !list->windowHandle()->isExposed()) throw std::runtime_error("the list is not shown");
  // repaint paints before it returns; update would only queue the painting and leave it out of the
  // time.
  list->table()->viewport()->repaint();
  return list;
}

void closeList(host::Form& desk) {
  if (host::RecordListWindow* list = host::RecordListWindow::openFor(desk)) {
    list->close();
    // Carries out pending deferred deletions now, as there is no running event loop to do it. A
    // pointer to the closed list must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// One sample of many steps: each step's time is one of its values, so the maximum
// is the longest pause a user would see.
Sample steps(const QString& name, int count, const std::function<void(int)>& step) {
  Sample sample;
  sample.name = name;
  resetPeakMemory();
  for (int i = 0; i < count; ++i) {
    QElapsedTimer timer;
    timer.start();
    step(i);
    sample.seconds << timer.nsecsElapsed() / 1e9;
  }
  sample.peakKilobytes = peakMemoryKilobytes();
  return sample;
}

// Takes kScrollSteps + 1 positions so that both ends are painted: with a maximum of 100000, step 0
// is at 0, step 1 at 50 and step 2000 at 100000.
Sample scrollTopToBottom(const QString& name, host::RecordListWindow* list) {
  QTableView* table = list->table();
  QScrollBar* bar = table->verticalScrollBar();
  bar->setValue(0);
  const int maximum = bar->maximum();
  return steps(name, kScrollSteps + 1, [&](int i) {
    // Multiplied in 64 bits: a maximum of 10000000 times 2000 would overflow an int.
    bar->setValue(int(qint64(maximum) * i / kScrollSteps));
    table->viewport()->repaint();
  });
}

Sample pageDown(const QString& name, host::RecordListWindow* list) {
  QTableView* table = list->table();
  QScrollBar* bar = table->verticalScrollBar();
  bar->setValue(0);
  return steps(name, kPageDowns, [&](int) {
    // The scroll bar stops at its maximum, so on a short list the remaining steps only repaint the
    // last page.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    table->viewport()->repaint();
  });
}

// The index a sort by this field keeps in the main table, dropped so that the first
// sort is measured with the making of it.
void dropOrderIndex(const QString& name) {
  host::Database db;
  host::Status status;
  const QString path = QDir(host::Session::current().workDir()).filePath(QStringLiteral("TAVOMAIN.DB"));
  // The statement runs only if the file opened, so status holds the error of whichever of the two
  // failed. IF EXISTS lets a catalogue never sorted by this field through.
  if (!db.open(path, host::Database::Mode::ReadWrite, &status) ||
      !db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), &status)) {
    throw std::runtime_error(status.message().toStdString());
  }
}

QList<Sample> measureResultList(int runs) {
  QList<Sample> samples;
  MainWindow window;
  window.show();
  host::FormHandle handle;
  if (!handle.open(QStringLiteral("XavDesk.FDL"))) throw std::runtime_error("cannot open XavDesk.FDL");
  host::Form& desk = *handle.form();
  QCoreApplication::processEvents();

  // Set by each timed opening; the measurements after it work on the window the last run left
  // open.
  host::RecordListWindow* list = nullptr;
  samples << measure(
      QStringLiteral("result list: open, first rows painted"), runs, [&] { list = openList(window, desk); },
      [&] { closeList(desk); });
  // The row count of the unfiltered list, kept because the tenth-document filter further down is
  // built from it.
  const int rows = list->model()->rowCount();
  samples << scrollTopToBottom(
      QStringLiteral("result list: scroll bar top to bottom, %1 steps (each)").arg(kScrollSteps), list);
  samples << pageDown(QStringLiteral("result list: Page Down x %1 (each)").arg(kPageDowns), list);

  auto sortBy = [&](int column) { list->sortByColumn(column, Qt::AscendingOrder); };
  // Going back to ID order between runs makes each timed sort a real change of order, not a repeat
  // of the one in place.
  auto backToId = [&] { list->sortByColumn(Id, Qt::AscendingOrder); };
  dropOrderIndex(QStringLiteral("quennet_order_Title"));
  // Run only once, because a second run would find the index already made.
  samples << measure(QStringLiteral("result list: sort by Title, first time (makes its index)"), 1,
                     [&] { sortBy(Title); });
  backToId();
  samples << measure(
      QStringLiteral("result list: sort by Title"), runs, [&] { sortBy(Title); }, backToId);
  samples << scrollTopToBottom(
      QStringLiteral("result list: sorted by Title, scroll bar top to bottom, %1 steps (each)").arg(kScrollSteps),
      list);
  samples << measure(
      QStringLiteral("result list: sort by Date"), runs, [&] { sortBy(Date); }, backToId);
  samples << measure(
      QStringLiteral("result list: sort by Manufacturers"), runs, [&] { sortBy(Manufacturers); }, backToId);
  samples << scrollTopToBottom(
      QStringLiteral("result list: sorted by Manufacturers, scroll bar top to bottom, %1 steps (each)")
          .arg(kScrollSteps),
      list);
  backToId();

  // The view narrowed to every tenth document, as Find leaves it, then the list.
  closeList(desk);
  QStringList ids;
  // Takes the IDs to run from 1 to the row count: 100000 rows give 10, 20 and so on to 100000,
  // which is 10000 hits. The row count check after the opening fails if the list shows another
  // number.
  for (int id = 10; id <= rows; id += 10) ids << QString::number(id);
  host::tCursor found;
  // The filter is one expression on ID, of the form 10 OR 20 OR 30.
  if (!found.open(QStringLiteral("TAVOMAIN.DB")) || !found.setGenFilter({{QStringLiteral("ID"), ids.join(" OR ")}})) {
    throw std::runtime_error("cannot filter the main table");
  }
  // Moves the form to the filtered cursor's view, which the list opened next has to show.
  if (!desk.dmResync(QStringLiteral("TavoMain"), found)) throw std::runtime_error("the form took no filter");
  samples << measure(
      QStringLiteral("result list: open on %1 hits, first rows painted").arg(ids.size()), runs,
      [&] { list = openList(window, desk); }, [&] { closeList(desk); });
  if (list->model()->rowCount() != ids.size()) throw std::runtime_error("the list does not show the hits");
  samples << measure(
      QStringLiteral("result list: %1 hits, sort by Title").arg(ids.size()), runs, [&] { sortBy(Title); }, backToId);
  closeList(desk);
  handle.close();
  return samples;
}

}  // namespace

int resultListWorker(const QString& directory, int runs) {
  // The list keeps its columns in the user's settings; the bench leaves them alone.
  QStandardPaths::setTestModeEnabled(true);
  // An empty schema means the folder itself is measured. The call stands outside the try, so its
  // exceptions reach the handler in main.
  useCatalogue(Catalogue{directory, {}}, QStringLiteral("list"));
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  QList<Sample> samples;
  try {
    samples = measureResultList(runs);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quennet_bench: result list: %s\n", failure.what());
    // The sink is a local object, so it is taken out on both ways out before it is destroyed.
    host::setMessageSink(nullptr);
    return 1;
  }
  host::setMessageSink(nullptr);
  // Printed only after every measurement succeeded; a failed run writes its reason to stderr and
  // no samples.
  printWorkerSamples(samples);
  return 0;
}

// main reads the folder and the run count by position after the option. The worker leaves an index
// in the folder's main table, so main passes a copy of the catalogue.
QList<Sample> measureResultListInOwnProcess(const QString& executable, const QString& directory, int runs) {
  return samplesOfWorker(executable, {QStringLiteral("--result-list-worker"), directory, QString::number(runs)});
}

}  // namespace bench
