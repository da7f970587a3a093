#include "host/transfer/datreader.h"

#include <QStringDecoder>

namespace host {

namespace {
constexpr char kSeparator = '\x14';
}  // namespace

bool DatReader::takeQualifier() {
  if (peek() != 0xC3 || bytes_.peekSecond() != 0xBE) return false;
  bytes_.position += 2;
  return true;
}

bool DatReader::fail(const QString& message) {
  error_ = message;
  return false;
}

bool DatReader::finishField(QStringList* fields) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(field_);
  if (decoder.hasError())
    return fail(QStringLiteral("row %1: value %2 is not UTF-8 text").arg(row_).arg(fields->size() + 1));
  text.replace(QChar(0x00AE), QLatin1Char('\n'));
  fields->append(std::move(text));
  field_.clear();
  return true;
}

bool DatReader::next(QStringList* fields, qint64* row) {
  fields->clear();
  field_.clear();
  if (!error_.isEmpty()) return false;
  int c = peek();
  while (c == '\r' || c == '\n') {
    get();
    c = peek();
  }
  if (c < 0) {
    atEnd_ = true;
    return false;
  }
  *row = ++row_;
  for (;;) {
    if (takeQualifier()) {
      for (;;) {
        if (takeQualifier()) break;
        c = get();
        if (c < 0) return fail(QStringLiteral("row %1: value %2 has no closing þ").arg(row_).arg(fields->size() + 1));
        field_.append(char(c));
      }
      c = get();
    } else {
      c = get();
      if (c >= 0 && c != kSeparator && c != '\r' && c != '\n')
        return fail(QStringLiteral("row %1: value %2 does not begin with þ; each value of a DAT file is enclosed "
                                   "in þ")
                        .arg(row_)
                        .arg(fields->size() + 1));
    }
    if (c >= 0 && c != kSeparator && c != '\r' && c != '\n')
      return fail(QStringLiteral("row %1: value %2 goes on after its closing þ").arg(row_).arg(fields->size() + 1));
    if (!finishField(fields)) return false;
    if (c == kSeparator) continue;
    if (c == '\r' && peek() == '\n') get();
    return true;
  }
}

}  // namespace host
