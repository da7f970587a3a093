#pragma once
// DatReader: reads a DAT load file, as litigation-support programs exchange the fields
// of documents, from UTF-8 text (importsource.h makes other encodings UTF-8 first),
// one record at a time. Each value is enclosed in þ (U+00FE) and values are separated
// by the byte 0x14; a record ends with CR LF (LF alone and the end of the text are
// taken too). A ® (U+00AE) inside a value stands for a line break and is read as one.
// An empty value may be written without its þ pair. A byte-order mark at the start is
// skipped and a line with nothing on it is no record.
//
// Each record carries its row, counted from 1 with the header row as row 1, for
// messages. A false return from next() is either the end of the text (atEnd()) or a
// fault that ends the reading (error()): a value that does not begin with þ, one
// without its closing þ, text after a closing þ, or bytes that are not UTF-8. The
// device belongs to the caller.

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include "host/transfer/chunkedbytes.h"

namespace host {

class DatReader {
 public:
  explicit DatReader(QIODevice* device) : bytes_(device) {}

  bool next(QStringList* fields, qint64* row);
  bool atEnd() const { return atEnd_; }
  // The fault that stopped the reading, with its row ("row 12: ..."); "" if none.
  const QString& error() const { return error_; }

 private:
  int get() { return bytes_.get(); }
  int peek() { return bytes_.peek(); }
  // Whether the next two bytes are þ in UTF-8; takes them when they are.
  bool takeQualifier();
  bool fail(const QString& message);
  bool finishField(QStringList* fields);

  ChunkedBytes bytes_;
  bool atEnd_ = false;
  qint64 row_ = 0;
  QByteArray field_;
  QString error_;
};

}  // namespace host
