/*
 * Turns records into CSV bytes collected in one buffer, which goes to the device when it reaches
 * kFlushAt or when flush() is called. A refused or short write sets failed_ for good, so every
 * later record or flush reports false as well.
 */
#include "host/transfer/csvwriter.h"

namespace host {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}  // namespace

namespace {

bool needsQuotes(QStringView value) {
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') return true;
  }
  return false;
}

}  // namespace

void CsvWriter::appendField(const QString& value) {
  if (!needsQuotes(value)) {
    appendUtf8(value);
    return;
  }
  QString quoted = value;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  buffer_.append('"');
  appendUtf8(quoted);
  buffer_.append('"');
}

// Encodes straight into the buffer: no byte array per value.
void CsvWriter::appendUtf8(QStringView text) {
  const qsizetype size = buffer_.size();
  // The buffer first grows to the most bytes the text could need, then is cut back to where the
  // encoder stopped.
  buffer_.resize(size + encoder_.requiredSpace(text.size()));
  char* end = encoder_.appendToBuffer(buffer_.data() + size, text);
  buffer_.resize(end - buffer_.constData());
}

bool CsvWriter::writeByteOrderMark() {
  buffer_.append("\xEF\xBB\xBF");
  return flushWhenFull();
}

bool CsvWriter::writeRecord(const QStringList& fields) {
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) buffer_.append(',');
    appendField(fields[i]);
  }
  buffer_.append("\r\n");
  return flushWhenFull();
}

// Below the limit nothing is written, but an earlier failure is still reported.
bool CsvWriter::flushWhenFull() { return buffer_.size() < kFlushAt ? !failed_ : flush(); }

bool CsvWriter::flush() {
  if (failed_) return false;
  if (buffer_.isEmpty()) return true;
  failed_ = device_->write(buffer_) != buffer_.size();
  buffer_.clear();
  return !failed_;
}

}  // namespace host
