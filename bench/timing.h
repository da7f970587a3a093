#pragma once
// Measurement helpers for the benchmark: wall time of repeated runs and the peak
// resident memory of each measurement (Linux: VmHWM, reset through clear_refs).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace bench {

struct Sample {
  QString name;
  QList<double> seconds;   // one per run
  long peakKilobytes = 0;  // highest resident set size seen while it ran
  double median() const;
  double minimum() const;
  double maximum() const;
};

// Resets the process's peak-RSS mark so the next reading is this measurement's own.
void resetPeakMemory();
long peakMemoryKilobytes();

// A measurement run in a process of its own (this executable started with worker
// arguments) hands its samples back on standard output, one line each.
void printWorkerSamples(const QList<Sample>& samples);
// Starts the worker and reads its samples; throws when it fails or says nothing.
QList<Sample> samplesOfWorker(const QString& executable, const QStringList& arguments);

// Wall time of one run of body, in seconds.
double timed(const std::function<void()>& body);
// The median of values (0 for none).
double medianOf(QList<double> values);

// Runs body `runs` times (after `setup` each time, untimed) and records the times.
Sample measure(const QString& name, int runs, const std::function<void()>& body,
               const std::function<void()>& setup = {});

}  // namespace bench
