#include "host/store/server/locaterun.h"

#include <utility>

namespace host::server {

namespace {
// A window that answered fewer locates than this did not pay for itself.
constexpr int kPaid = 4;
// Single locates after such a window before the next one is read.
constexpr int kSinglesAfterUnpaid = 8;
}  // namespace

void LocateRun::clear() {
  rows_ = Result();
  filled_ = false;
  field_ = -1;
  lastField_ = -1;
  answered_ = 0;
  singlesToGo_ = 0;
  judged_ = false;
}

int LocateRun::first(int field, qint64 value, quint64 changeCount, bool* absent) const {
  *absent = false;
  if (!filled_ || field != field_ || changeCount != changeCount_ || value < from_) return -1;
  if (!toTheEnd_ && value > through_) return -1;
  // The rows are in ascending order of the field: the first one with the value.
  int low = 0, high = rows_.rowCount();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (valueAt(middle) < value)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < rows_.rowCount() && valueAt(low) == value) return low;
  *absent = true;
  return -1;
}

int LocateRun::next(int field, qint64 value, int row, quint64 changeCount, bool* absent) const {
  *absent = false;
  if (!filled_ || field != field_ || changeCount != changeCount_ || row < 0 || row >= rows_.rowCount()) return -1;
  if (valueAt(row) != value || (!toTheEnd_ && value > through_)) return -1;
  if (row + 1 < rows_.rowCount() && valueAt(row + 1) == value) return row + 1;
  *absent = true;
  return -1;
}

bool LocateRun::wantsWindow(int field, qint64 value) {
  const bool run = field == lastField_ && value > lastValue_;
  lastField_ = field;
  lastValue_ = value;
  if (!run) return false;
  if (singlesToGo_ > 0) {
    --singlesToGo_;
    return false;
  }
  if (filled_ && answered_ < kPaid && !judged_) {
    judged_ = true;
    singlesToGo_ = kSinglesAfterUnpaid - 1;
    return false;
  }
  return true;
}

void LocateRun::fill(int field, qint64 from, quint64 changeCount, Result rows) {
  rows_ = std::move(rows);
  judged_ = false;
  filled_ = true;
  field_ = field;
  from_ = from;
  changeCount_ = changeCount;
  answered_ = 0;
  const int count = rows_.rowCount();
  toTheEnd_ = count < kRows;
  // A full window may have cut the records of its last value short.
  through_ = toTheEnd_ || count == 0 ? 0 : valueAt(count - 1) - 1;
  if (!toTheEnd_ && through_ < from_) filled_ = false;  // one value fills it: no use
}

}  // namespace host::server
