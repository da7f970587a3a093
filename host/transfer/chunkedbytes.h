#pragma once
// ChunkedBytes: the bytes of a device, read a large chunk at a time, for the readers
// of delimited text (csvreader.h, datreader.h), which look at them one at a time
// and take runs of them straight from the chunk. A UTF-8 byte-order mark at the
// start is skipped. The device belongs to the caller.

#include <QByteArray>
#include <QIODevice>

namespace host {

struct ChunkedBytes {
  explicit ChunkedBytes(QIODevice* from) : device(from) {}

  // The next byte, or -1 at the end of the text (or when the device fails).
  int peek();
  // The byte after the next one (reading on when the chunk ends between them), or -1.
  int peekSecond();
  int get() {
    const int c = peek();
    if (c >= 0) ++position;
    return c;
  }

  QIODevice* device;
  QByteArray chunk;
  qsizetype position = 0;
  bool started = false;
};

}  // namespace host
