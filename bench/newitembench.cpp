#include "bench/newitembench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/timing.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formregistry.h"
#include "host/messages/messages.h"
#include "host/session.h"

namespace bench {

int newItemWorker(const QString& directory, int index, int presses, const QString& startFile) {
  useCatalogue(directory);
  host::Session::current().setPrivDir(QDir(directory).filePath(QStringLiteral("bench-private-%1").arg(index)));
  host::runScript(QStringLiteral("WORKPREP"));
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  host::FormHandle desk;
  if (!desk.open(QStringLiteral("XavDesk.FDL"))) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  while (!QFile::exists(startFile)) QThread::usleep(200);
  resetPeakMemory();
  sink.clear();
  for (int press = 0; press < presses; ++press) push(*desk.form(), QStringLiteral("New Item"));
  int refused = 0;
  for (const auto& entry : sink.entries()) {
    if (entry.kind == host::RecordingSink::Entry::Box) ++refused;
  }
  std::printf("done %d %d %ld\n", presses - refused, refused, peakMemoryKilobytes());
  std::fflush(stdout);
  desk.close();
  host::setMessageSink(nullptr);
  return 0;
}

NewItemResult measureNewItem(const QString& executable, const QString& directory, int processes, int presses) {
  NewItemResult result;
  result.processes = processes;
  const QString startFile = QDir(directory).filePath(QStringLiteral("bench-start"));
  QFile::remove(startFile);
  const QList<qint64> before = tableIds(QStringLiteral("TAVOMAIN.DB"));

  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < processes; ++i) {
    auto worker = std::make_unique<QProcess>();
    worker->start(executable, {QStringLiteral("--new-item-worker"), directory, QString::number(i),
                               QString::number(presses), startFile});
    workers.push_back(std::move(worker));
  }
  for (auto& worker : workers) {
    while (!worker->canReadLine() && worker->state() != QProcess::NotRunning) worker->waitForReadyRead(100);
    worker->readLine();
  }
  QElapsedTimer timer;
  timer.start();
  QFile(startFile).open(QIODevice::WriteOnly);
  for (auto& worker : workers) {
    worker->waitForFinished(-1);
    const QList<QByteArray> parts = worker->readAll().trimmed().split(' ');
    if (parts.size() == 4 && parts[0] == "done") {
      result.taken += parts[1].toInt();
      result.refused += parts[2].toInt();
      result.peakKilobytes = std::max(result.peakKilobytes, parts[3].toLong());
    }
  }
  result.seconds = timer.nsecsElapsed() / 1e9;
  QFile::remove(startFile);

  const QList<qint64> after = tableIds(QStringLiteral("TAVOMAIN.DB"));
  const QSet<qint64> distinct(after.begin(), after.end());
  result.allDistinct = distinct.size() == after.size() && after.size() - before.size() == result.taken;
  return result;
}

}  // namespace bench
