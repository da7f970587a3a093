#pragma once
// CsvReader: reads comma-separated values by RFC 4180 from UTF-8 text (or values
// separated by another character: ";" or a tab, as spreadsheet programs write them
// for some countries), one record at a time, so a file of any length is read in little memory. A byte-order mark at the
// start is skipped. Records may end with CR LF, LF or CR; a quoted field may hold
// commas, doubled quotes and line breaks, kept as they stand. A line with nothing on
// it is no record. A quote inside an unquoted field is taken literally.
//
// Each record carries the line on which it begins, counted from 1, for messages, and
// the row a spreadsheet shows it in (row()): a record with line breaks inside a
// value is one row, and an empty line is a row of its own.
// A false return from next() is either the end of the text (atEnd()) or a fault that
// ends the reading (error()): a quoted field without its closing quote, text after a
// closing quote, or bytes that are not UTF-8. The device belongs to the caller.

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include "host/transfer/chunkedbytes.h"

namespace host {

class CsvReader {
 public:
  explicit CsvReader(QIODevice* device, char separator = ',') : bytes_(device), separator_(separator) {}

  // Reads the next record into *fields and its first line into *line.
  bool next(QStringList* fields, qint64* line);
  bool atEnd() const { return atEnd_; }
  // The fault that stopped the reading, with its line ("line 12: ..."); "" if none.
  const QString& error() const { return error_; }
  // The spreadsheet row of the record next() read last, counted from 1.
  qint64 row() const { return row_; }
  // Lines begun so far (for progress).
  qint64 linesRead() const { return line_; }

 private:
  int get() { return bytes_.get(); }
  int peek() { return bytes_.peek(); }
  void appendRun(bool quoted);
  bool fail(const QString& message);
  bool finishField(QStringList* fields, qint64 fieldLine);

  ChunkedBytes bytes_;
  char separator_;
  qint64 row_ = 0;
  bool atEnd_ = false;
  qint64 line_ = 1;
  QByteArray field_;
  QString error_;
};

}  // namespace host
