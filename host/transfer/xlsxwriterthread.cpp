/*
 * Runs posted jobs in order on one thread, with a bounded queue between it and the caller. One
 * mutex guards the queue and the flags, and one condition variable serves both the caller waiting
 * for room and the thread waiting for work.
 */
#include "host/transfer/xlsxwriterthread.h"

namespace host {

XlsxWriterThread::~XlsxWriterThread() { stop(true); }

void XlsxWriterThread::start() {
  thread_ = std::thread([this] { run(); });
}

bool XlsxWriterThread::post(Job job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || jobs_.size() < kQueued; });
  if (failed_) return false;
  jobs_.push_back(std::move(job));
  changed_.notify_all();
  return true;
}

bool XlsxWriterThread::finish() {
  stop(false);
  std::lock_guard lock(mutex_);
  return !failed_;
}

Status XlsxWriterThread::lastError() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void XlsxWriterThread::stop(bool dropWaiting) {
  {
    std::lock_guard lock(mutex_);
    if (dropWaiting) jobs_.clear();
    ending_ = true;
    changed_.notify_all();
  }
  // Not joinable when start() was never called or finish() has already joined, so stop() may run
  // twice.
  if (thread_.joinable()) thread_.join();
}

void XlsxWriterThread::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      // Ending alone does not stop the loop: jobs still queued are run first, which is how
      // finish() drains them.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      changed_.notify_all();
    }
    // Runs without the lock, so the caller can post meanwhile.
    if (!job(*workbook_)) {
      std::lock_guard lock(mutex_);
      failed_ = true;
      error_ = workbook_->lastError();
      jobs_.clear();
      changed_.notify_all();
      return;
    }
  }
}

}  // namespace host
