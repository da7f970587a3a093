#include "host/transfer/csvreader.h"

#include <QStringDecoder>

namespace host {

// Takes the bytes up to the next one that means something (a quote inside quotes; a
// comma, quote or line break outside them) from the chunk in one piece.
void CsvReader::appendRun(bool quoted) {
  const char* data = bytes_.chunk.constData();
  qsizetype end = bytes_.position;
  while (end < bytes_.chunk.size()) {
    const char c = data[end];
    if (c == '"' || c == '\r' || c == '\n' || (!quoted && c == separator_)) break;
    ++end;
  }
  field_.append(data + bytes_.position, end - bytes_.position);
  bytes_.position = end;
}

bool CsvReader::fail(const QString& message) {
  error_ = message;
  return false;
}

bool CsvReader::finishField(QStringList* fields, qint64 fieldLine) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(field_);
  if (decoder.hasError()) {
    return fail(QStringLiteral("line %1: value %2 is not UTF-8 text; save the file as CSV in UTF-8")
                    .arg(fieldLine)
                    .arg(fields->size() + 1));
  }
  fields->append(std::move(text));
  field_.clear();
  return true;
}

bool CsvReader::next(QStringList* fields, qint64* line) {
  fields->clear();
  field_.clear();
  if (!error_.isEmpty()) return false;
  // Lines with nothing on them are skipped.
  int c = peek();
  while (c == '\r' || c == '\n') {
    get();
    if (c == '\r' && peek() == '\n') get();
    ++line_;
    ++row_;
    c = peek();
  }
  if (c < 0) {
    atEnd_ = true;
    return false;
  }
  *line = line_;
  ++row_;
  for (;;) {
    const qint64 fieldLine = line_;
    c = get();
    if (c == '"') {
      for (;;) {
        appendRun(true);
        c = get();
        if (c < 0)
          return fail(QStringLiteral("line %1: the quoted value that begins here has no closing quote").arg(fieldLine));
        if (c == '"') {
          if (peek() != '"') break;
          get();
        } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
          ++line_;
        }
        field_.append(char(c));
      }
      c = get();
      if (c != separator_ && c != '\r' && c != '\n' && c >= 0) {
        return fail(QStringLiteral("line %1: value %2 goes on after its closing quote; a quote inside a quoted "
                                   "value is written twice")
                        .arg(line_)
                        .arg(fields->size() + 1));
      }
    } else {
      while (c >= 0 && c != separator_ && c != '\r' && c != '\n') {
        field_.append(char(c));
        appendRun(false);
        c = get();
      }
    }
    if (!finishField(fields, fieldLine)) return false;
    if (c == separator_) continue;
    if (c == '\r' && peek() == '\n') get();
    if (c >= 0) ++line_;
    return true;
  }
}

}  // namespace host
