/*
 * Times repeated work, reads the process's peak memory from the Linux proc files and passes
 * samples between processes as text. measure runs the body in this process and returns a Sample; a
 * worker prints its samples with printWorkerSamples, and samplesOfWorker in the parent parses
 * those lines back. The two must agree on the line format: four tab-separated fields, the last a
 * list of seconds separated by spaces.
 */
#include "bench/timing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench {

// The list is taken by value because it is sorted here. An even count averages the two middle
// values: 1, 2, 4, 9 gives 3.
double medianOf(QList<double> values) {
  std::sort(values.begin(), values.end());
  if (values.isEmpty()) return 0;
  const qsizetype middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Sample::median() const { return medianOf(seconds); }

double Sample::minimum() const { return seconds.isEmpty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
double Sample::maximum() const { return seconds.isEmpty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }

// The mark drops to the memory resident now, not to zero, so what the process already holds still
// counts in the next peak. Where the file cannot be opened nothing happens and the old peak
// stands.
void resetPeakMemory() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

long peakMemoryKilobytes() {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The line has a number and a unit after the label, so the first field after trimming is the
    // size in kilobytes.
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

double timed(const std::function<void()>& body) {
  QElapsedTimer timer;
  timer.start();
  body();
  return timer.nsecsElapsed() / 1e9;
}

Sample measure(const QString& name, int runs, const std::function<void()>& body, const std::function<void()>& setup) {
  Sample sample;
  sample.name = name;
  resetPeakMemory();
  for (int run = 0; run < runs; ++run) {
    // Setup stays outside the timer, but the memory it uses is included, since the peak is reset
    // once before the first run and read after the last.
    if (setup) setup();
    QElapsedTimer timer;
    timer.start();
    body();
    sample.seconds << timer.nsecsElapsed() / 1e9;
  }
  sample.peakKilobytes = peakMemoryKilobytes();
  return sample;
}

void printWorkerSamples(const QList<Sample>& samples) {
  for (const Sample& sample : samples) {
    QStringList seconds;
    for (double value : sample.seconds) seconds << QString::number(value, 'g', 9);
    std::printf("sample\t%s\t%ld\t%s\n", qPrintable(sample.name), sample.peakKilobytes,
                qPrintable(seconds.join(QLatin1Char(' '))));
  }
  std::fflush(stdout);
}

QList<Sample> samplesOfWorker(const QString& executable, const QStringList& arguments) {
  QProcess worker;
  // The worker's error output goes straight to this process's own, which keeps it out of the lines
  // parsed below.
  worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  worker.start(executable, arguments);
  if (!worker.waitForFinished(-1) || worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0) {
    throw std::runtime_error(("the worker " + arguments.value(0) + " failed").toStdString());
  }
  QList<Sample> samples;
  for (const QByteArray& line : worker.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    // Other lines the worker may print are passed over.
    if (parts.size() != 4 || parts[0] != "sample") continue;
    Sample sample;
    sample.name = QString::fromUtf8(parts[1]);
    sample.peakKilobytes = parts[2].toLong();
    for (const QByteArray& value : parts[3].split(' ')) sample.seconds << value.toDouble();
    samples << sample;
  }
  if (samples.isEmpty())
    throw std::runtime_error(("the worker " + arguments.value(0) + " reported nothing").toStdString());
  return samples;
}

}  // namespace bench
