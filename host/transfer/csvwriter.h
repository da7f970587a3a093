#pragma once
// CsvWriter: writes records as comma-separated values by RFC 4180, in UTF-8. A field
// that holds a comma, a double quote, a carriage return or a line feed is enclosed
// in double quotes, with each inner quote doubled; every record ends with CR LF.
// Values are written exactly as given: nothing is cut, trimmed or changed.
//
// The writer buffers and writes to a device that the caller owns and opened for
// writing; a false return means the device refused a write (errorString() of the
// device says why).

#include <QByteArray>
#include <QIODevice>
#include <QStringConverter>
#include <QStringList>

namespace host {

class CsvWriter {
 public:
  explicit CsvWriter(QIODevice* device) : device_(device) {}
  ~CsvWriter() {
    if (device_) flush();
  }

  // The UTF-8 byte-order mark, so spreadsheet programs read accented letters rightly.
  bool writeByteOrderMark();
  bool writeRecord(const QStringList& fields);
  // Writes what is buffered; false when the device refused it.
  bool flush();

 private:
  bool flushWhenFull();
  void appendField(const QString& value);
  void appendUtf8(QStringView text);

  QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
  QIODevice* device_;
  QByteArray buffer_;
  bool failed_ = false;
};

}  // namespace host
