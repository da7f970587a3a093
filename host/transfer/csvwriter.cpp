#include "host/transfer/csvwriter.h"

namespace host {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

QByteArray CsvWriter::encodeField(const QString& value) {
  QByteArray bytes = value.toUtf8();
  bool needsQuotes = false;
  for (const char c : bytes) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') {
      needsQuotes = true;
      break;
    }
  }
  if (!needsQuotes) return bytes;
  bytes.replace('"', QByteArrayLiteral("\"\""));
  bytes.prepend('"');
  bytes.append('"');
  return bytes;
}

bool CsvWriter::writeByteOrderMark() {
  buffer_.append("\xEF\xBB\xBF");
  return flushWhenFull();
}

bool CsvWriter::writeRecord(const QStringList& fields) {
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) buffer_.append(',');
    buffer_.append(encodeField(fields[i]));
  }
  buffer_.append("\r\n");
  return flushWhenFull();
}

bool CsvWriter::flushWhenFull() { return buffer_.size() < kFlushAt ? !failed_ : flush(); }

bool CsvWriter::flush() {
  if (failed_) return false;
  if (buffer_.isEmpty()) return true;
  failed_ = device_->write(buffer_) != buffer_.size();
  buffer_.clear();
  return !failed_;
}

}  // namespace host
