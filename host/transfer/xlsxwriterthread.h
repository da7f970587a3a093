#pragma once
// XlsxWriterThread: builds a workbook on a thread of its own, so that the caller goes on
// reading the next rows of the catalogue while libxlsxwriter formats and writes the
// last ones. The caller posts jobs; they run one after the other, in the order posted,
// on the thread, which is the only one to touch the workbook between start() and the
// end of finish(). The caller's own objects (the host's cursors) stay on its thread.
//
// At most a few jobs wait at a time: post() blocks while the queue is full, so memory
// stays small whatever the number of rows. The first job that fails stops the thread;
// post() and finish() then return false and lastError() says why. Destroying it drops
// the jobs still waiting and waits for the one running.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "host/status.h"
#include "host/transfer/xlsxworkbook.h"

namespace host {

class XlsxWriterThread {
 public:
  // A job returns false on failure, with the reason in the workbook's lastError().
  using Job = std::function<bool(XlsxWorkbook&)>;

  explicit XlsxWriterThread(XlsxWorkbook* workbook) : workbook_(workbook) {}
  ~XlsxWriterThread();
  XlsxWriterThread(const XlsxWriterThread&) = delete;
  XlsxWriterThread& operator=(const XlsxWriterThread&) = delete;

  void start();
  bool post(Job job);
  // Waits until every job has run and the thread has ended.
  bool finish();

  Status lastError() const;

 private:
  static constexpr size_t kQueued = 4;

  void run();
  void stop(bool dropWaiting);

  XlsxWorkbook* workbook_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool ending_ = false;
  bool failed_ = false;
  Status error_;
};

}  // namespace host
