#include "host/transfer/chunkedbytes.h"

namespace host {

namespace {
constexpr qint64 kChunk = 1 << 20;
}

int ChunkedBytes::peek() {
  if (position >= chunk.size()) {
    if (device->atEnd()) return -1;
    chunk = device->read(kChunk);
    position = 0;
    if (chunk.isEmpty()) return -1;
  }
  if (!started) {
    started = true;
    if (chunk.startsWith("\xEF\xBB\xBF")) position = 3;
    return peek();
  }
  return static_cast<unsigned char>(chunk[position]);
}

int ChunkedBytes::peekSecond() {
  if (peek() < 0) return -1;
  if (position + 1 >= chunk.size() && !device->atEnd()) {
    chunk = chunk.mid(position) + device->read(kChunk);
    position = 0;
  }
  return position + 1 < chunk.size() ? static_cast<unsigned char>(chunk[position + 1]) : -1;
}

}  // namespace host
