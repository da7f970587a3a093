#include "bench/timing.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

namespace bench {

double Sample::median() const {
  QList<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.isEmpty()) return 0;
  const qsizetype middle = sorted.size() / 2;
  return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Sample::minimum() const { return seconds.isEmpty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
double Sample::maximum() const { return seconds.isEmpty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }

void resetPeakMemory() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

long peakMemoryKilobytes() {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

Sample measure(const QString& name, int runs, const std::function<void()>& body, const std::function<void()>& setup) {
  Sample sample;
  sample.name = name;
  resetPeakMemory();
  for (int run = 0; run < runs; ++run) {
    if (setup) setup();
    QElapsedTimer timer;
    timer.start();
    body();
    sample.seconds << timer.nsecsElapsed() / 1e9;
  }
  sample.peakKilobytes = peakMemoryKilobytes();
  return sample;
}

}  // namespace bench
