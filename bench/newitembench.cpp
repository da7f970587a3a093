/*
 * Measures several processes taking new records from one catalogue at the same time and checks the
 * numbers they got. The parent starts the workers, waits for a first line from each, then creates
 * a start file that they all poll for. Each worker presses the button, prints its numbers and box
 * texts as three text lines and exits. The parent parses those lines and compares the numbers with
 * the main table's IDs read before and after the run.
 */
#include "bench/newitembench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/timing.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formregistry.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/tcursor.h"

namespace bench {

// Returns 2 when the form does not open, without having printed "ready"; the parent's wait then
// ends because the process has stopped.
int newItemWorker(const Catalogue& catalogue, int index, int presses, const QString& startFile) {
  useCatalogue(catalogue, QString::number(index));
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  host::FormHandle desk;
  if (!desk.open(QStringLiteral("XavDesk.FDL"))) return 2;
  std::printf("ready\n");
  // Output to a pipe is held back in a buffer, so without the flush the parent would wait for
  // "ready" while this process waits for the start file.
  std::fflush(stdout);
  while (!QFile::exists(startFile)) QThread::usleep(200);
  resetPeakMemory();
  sink.clear();
  // Each press shows either the new record, whose number is read off the form, or
  // boxes, whose texts go to the parent.
  QStringList numbers;
  QStringList boxes;
  for (int press = 0; press < presses; ++press) {
    // The sink keeps the entries of earlier presses, so the scan starts at the size it had before
    // this one.
    const qsizetype before = sink.entries().size();
    push(*desk.form(), QStringLiteral("New Item"));
    bool boxed = false;
    for (qsizetype i = before; i < sink.entries().size(); ++i) {
      if (sink.entries()[i].kind != host::RecordingSink::Entry::Box) continue;
      boxed = true;
      // The parent splits the output at newlines, so a text of two lines has to become one.
      boxes << QString(sink.entries()[i].text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    if (!boxed) numbers << QString::number(desk.form()->value(QStringLiteral("ID")).toLongLong());
  }
  // A press without a box adds one number, so the remainder is the refusals: 10 presses of which 3
  // showed a box print "done 7 3" and the peak.
  std::printf("done %lld %lld %ld\n", static_cast<long long>(numbers.size()),
              static_cast<long long>(presses - numbers.size()), peakMemoryKilobytes());
  std::printf("numbers %s\n", qPrintable(numbers.join(QLatin1Char(' '))));
  std::printf("boxes %s\n", qPrintable(boxes.join(QLatin1Char('|'))));
  std::fflush(stdout);
  desk.close();
  host::setMessageSink(nullptr);
  return 0;
}

namespace {

// One transaction on the counter as New Item makes it, the median of `count`.
double counterTransactionSeconds(int count) {
  QList<double> seconds;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer timer;
    timer.start();
    host::tCursor counter;
    // A round that cannot open, edit or lock is left out of the median instead of being counted as
    // a fast one.
    if (!counter.open(QStringLiteral("AUTONUM")) || !counter.edit() || !counter.lockRecord()) continue;
    const qint64 next = counter.fieldValue(QStringLiteral("SequenceNo")).toLongLong();
    // The counter really advances, so each completed round uses up a number before the workers
    // start.
    counter.setFieldValue(QStringLiteral("SequenceNo"), next + 1);
    counter.unlockRecord();
    counter.close();
    seconds << timer.nsecsElapsed() / 1e9;
  }
  std::sort(seconds.begin(), seconds.end());
  // For an even count this takes the upper of the two middle values; 25 completed rounds give
  // index 12. With none completed the answer is 0.
  return seconds.isEmpty() ? 0 : seconds[seconds.size() / 2];
}

}  // namespace

NewItemResult measureNewItem(const QString& executable, const Catalogue& catalogue, int processes, int presses) {
  NewItemResult result;
  result.processes = processes;
  const QString startFile = QDir(catalogue.folder).filePath(QStringLiteral("bench-start"));
  // A start file left from an interrupted run would let the workers begin before the others are
  // ready.
  QFile::remove(startFile);
  const QList<qint64> before = tableIds(QStringLiteral("TAVOMAIN.DB"));
  result.counterSeconds = counterTransactionSeconds(25);

  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < processes; ++i) {
    auto worker = std::make_unique<QProcess>();
    worker->start(executable, {QStringLiteral("--new-item-worker"), catalogue.folder, QString::number(i),
                               QString::number(presses), startFile, catalogue.schema});
    workers.push_back(std::move(worker));
  }
  // Reading each worker's first line holds the start back until the slowest has its form open. The
  // state test ends the loop for a worker that has exited, which would otherwise never deliver a
  // line.
  for (auto& worker : workers) {
    while (!worker->canReadLine() && worker->state() != QProcess::NotRunning) worker->waitForReadyRead(100);
    worker->readLine();
  }
  QElapsedTimer timer;
  timer.start();
  // Creating the empty file is the signal; its contents are never read. The timer is already
  // running, so the workers' polling delay and their exit are part of the measured time.
  QFile(startFile).open(QIODevice::WriteOnly);
  QList<qint64> seen;
  std::map<QString, int> boxCounts;
  for (auto& worker : workers) {
    worker->waitForFinished(-1);
    for (const QByteArray& line : worker->readAll().split('\n')) {
      const QList<QByteArray> parts = line.trimmed().split(' ');
      if (parts.size() == 4 && parts[0] == "done") {
        result.refused += parts[2].toInt();
        result.peakKilobytes = std::max(result.peakKilobytes, parts[3].toLong());
      } else if (parts[0] == "numbers") {
        // Index 0 is the word "numbers" itself; when every press was refused the trimmed line
        // holds just that word and the loop adds nothing.
        for (qsizetype i = 1; i < parts.size(); ++i) seen << parts[i].toLongLong();
      } else if (line.startsWith("boxes ")) {
        // Box texts contain spaces, so they are cut from the whole line after the six characters
        // of "boxes " and not from the parts.
        for (const QString& text : QString::fromUtf8(line.mid(6).trimmed()).split(QLatin1Char('|'), Qt::SkipEmptyParts))
          ++boxCounts[text];
      }
    }
  }
  result.seconds = timer.nsecsElapsed() / 1e9;
  QFile::remove(startFile);

  const QList<qint64> after = tableIds(QStringLiteral("TAVOMAIN.DB"));
  const QSet<qint64> had(before.begin(), before.end());
  QSet<qint64> added;
  for (qint64 id : after) {
    if (!had.contains(id)) added.insert(id);
  }
  QSet<qint64> distinct;
  for (qint64 number : seen) {
    // The first sighting of a number is not counted, the later ones are: 7 7 7 adds 2 to shared.
    if (distinct.contains(number)) ++result.shared;
    distinct.insert(number);
    if (!added.contains(number)) ++result.lost;
  }
  result.taken = static_cast<int>(seen.size());
  for (qint64 id : added) {
    if (!distinct.contains(id)) ++result.unseen;
  }
  QStringList texts;
  for (const auto& [text, count] : boxCounts) texts << QStringLiteral("%1 x \"%2\"").arg(count).arg(text);
  result.boxes = texts.join(QStringLiteral(", "));
  return result;
}

}  // namespace bench
