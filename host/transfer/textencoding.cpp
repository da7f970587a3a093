#include "host/transfer/textencoding.h"

#include <QStringDecoder>

namespace host {

namespace {

constexpr qint64 kChunk = 1 << 20;

// Windows-1252's characters for the bytes 0x80 to 0x9F; the other bytes are the
// Unicode characters of the same number. The five bytes it leaves unused keep that.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out[i] = byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
  }
  return text;
}

// The length of the byte-order mark at the start of bytes, and what it says.
int byteOrderMark(const QByteArray& start, TextEncoding* encoding) {
  if (start.startsWith("\xEF\xBB\xBF")) {
    *encoding = TextEncoding::Utf8;
    return 3;
  }
  if (start.startsWith("\xFF\xFE")) {
    *encoding = TextEncoding::Utf16LittleEnd;
    return 2;
  }
  if (start.startsWith("\xFE\xFF")) {
    *encoding = TextEncoding::Utf16BigEnd;
    return 2;
  }
  return 0;
}

}  // namespace

bool encodingOfName(const QString& name, TextEncoding* encoding) {
  const QString folded = name.trimmed().toLower();
  if (folded == QLatin1String("utf-8") || folded == QLatin1String("utf8")) {
    *encoding = TextEncoding::Utf8;
  } else if (folded == QLatin1String("utf-16") || folded == QLatin1String("utf16")) {
    *encoding = TextEncoding::Utf16LittleEnd;
  } else if (folded == QLatin1String("windows-1252") || folded == QLatin1String("cp1252")) {
    *encoding = TextEncoding::Windows1252;
  } else {
    return false;
  }
  return true;
}

QString encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LittleEnd:
    case TextEncoding::Utf16BigEnd:
      return QStringLiteral("UTF-16");
    case TextEncoding::Windows1252:
      break;
  }
  return QStringLiteral("Windows-1252");
}

bool findEncoding(QIODevice* device, TextEncoding* encoding) {
  if (!device->seek(0)) return false;
  const QByteArray start = device->peek(3);
  if (byteOrderMark(start, encoding) > 0) return true;
  QStringDecoder decoder(QStringDecoder::Utf8);
  while (!device->atEnd()) {
    const QByteArray chunk = device->read(kChunk);
    if (chunk.isEmpty()) break;
    // The decoder decodes when its result is taken as text.
    const QString text = decoder.decode(chunk);
    Q_UNUSED(text);
    if (decoder.hasError()) break;
  }
  // A character cut off at the end of the file is no UTF-8 either.
  const QString rest = decoder.decode(QByteArray());
  Q_UNUSED(rest);
  *encoding = decoder.hasError() ? TextEncoding::Windows1252 : TextEncoding::Utf8;
  return device->seek(0);
}

bool writeAsUtf8(QIODevice* in, TextEncoding encoding, QIODevice* out) {
  if (!in->seek(0)) return false;
  TextEncoding marked = encoding;
  const int mark = byteOrderMark(in->peek(3), &marked);
  // A mark of the other end first says better than the name which end comes first.
  if (mark == 2 && encoding != TextEncoding::Windows1252) encoding = marked;
  if (mark > 0 && (marked == encoding || (mark == 2 && encoding != TextEncoding::Windows1252))) in->read(mark);
  QStringDecoder decoder(encoding == TextEncoding::Utf16BigEnd ? QStringDecoder::Utf16BE
                         : encoding == TextEncoding::Utf8      ? QStringDecoder::Utf8
                                                               : QStringDecoder::Utf16LE);
  while (!in->atEnd()) {
    const QByteArray chunk = in->read(kChunk);
    if (chunk.isEmpty()) break;
    const QString text =
        encoding == TextEncoding::Windows1252 ? fromWindows1252(chunk) : QString(decoder.decode(chunk));
    const QByteArray bytes = text.toUtf8();
    if (out->write(bytes) != bytes.size()) return false;
  }
  return true;
}

}  // namespace host
