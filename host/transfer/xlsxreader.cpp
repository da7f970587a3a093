#include "host/transfer/xlsxreader.h"

#include <unzip.h>

#include <QDate>
#include <QFile>
#include <QScopeGuard>
#include <cmath>

namespace host {

namespace {

constexpr unsigned kBlock = 1 << 16;

// One part of the zip file, unpacked; false when it is not there or cannot be read.
bool readPart(unzFile zip, const QString& name, QByteArray* bytes) {
  bytes->clear();
  if (unzLocateFile(zip, name.toUtf8().constData(), 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  QByteArray block(kBlock, Qt::Uninitialized);
  int read = 0;
  while ((read = unzReadCurrentFile(zip, block.data(), kBlock)) > 0) bytes->append(block.constData(), read);
  return unzCloseCurrentFile(zip) == UNZ_OK && read == 0;
}

// The built-in number formats that show a date (ECMA-376, 18.8.30).
bool isDateFormatId(int id) {
  return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Whether a format code shows a date: a day, month or year code outside quoted
// text, brackets (colours, conditions) and escaped characters.
bool isDateFormatCode(const QString& code) {
  bool quoted = false;
  int bracket = 0;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      ++bracket;
    } else if (c == QLatin1Char(']')) {
      bracket = std::max(0, bracket - 1);
    } else if (bracket == 0 && QStringLiteral("dDyY").contains(c)) {
      return true;
    }
  }
  return false;
}

// The column of a cell reference ("C7" is 2), or -1.
int columnOf(const QString& reference) {
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && reference[i].isLetter(); ++i)
    column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
  return i == 0 ? -1 : column - 1;
}

// All text of the element the reader is at (a shared string's runs, an inline
// string), up to its end; phonetic guides are not the cell's text.
QString textOf(QXmlStreamReader& xml) {
  QString text;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("t"))
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (xml.name() == QLatin1String("rPh"))
        xml.skipCurrentElement();
      else
        ++depth;
    } else if (xml.isEndElement()) {
      --depth;
    }
  }
  return text;
}

QString numberText(double value) {
  if (value == double(qint64(value)) && std::abs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

}  // namespace

bool XlsxReader::fail(const QString& message) {
  error_ = message;
  return false;
}

bool XlsxReader::open(const QString& path, const QString& sheet) {
  error_.clear();
  unzFile zip = unzOpen64(QFile::encodeName(path).constData());
  if (!zip) return fail(QStringLiteral("%1 is no XLSX workbook that can be read").arg(path));
  const auto closeZip = qScopeGuard([&] { unzClose(zip); });
  QByteArray bytes;
  if (!readPart(zip, QStringLiteral("xl/workbook.xml"), &bytes))
    return fail(QStringLiteral("%1 is no XLSX workbook: it has no xl/workbook.xml").arg(path));
  // The sheets by name, and the relation that says which part holds each.
  QStringList names, relations;
  QXmlStreamReader xml(bytes);
  while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("workbookPr")) {
      const QStringView value = xml.attributes().value(QStringLiteral("date1904"));
      date1904_ = value == QLatin1String("1") || value == QLatin1String("true");
    } else if (xml.name() == QLatin1String("sheet")) {
      names << xml.attributes().value(QStringLiteral("name")).toString();
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
          relations << attribute.value().toString();
      }
      if (relations.size() < names.size()) relations << QString();
    }
  }
  if (names.isEmpty()) return fail(QStringLiteral("%1 has no sheet").arg(path));
  const qsizetype chosen = sheet.isEmpty() ? 0 : names.indexOf(sheet);
  if (chosen < 0)
    return fail(QStringLiteral("%1 has no sheet \"%2\"; its sheets are: %3")
                    .arg(path, sheet, names.join(QStringLiteral(", "))));
  QString target = QStringLiteral("worksheets/sheet%1.xml").arg(chosen + 1);
  if (readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &bytes)) {
    QXmlStreamReader rels(bytes);
    while (!rels.atEnd()) {
      if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship") &&
          rels.attributes().value(QStringLiteral("Id")) == relations[chosen])
        target = rels.attributes().value(QStringLiteral("Target")).toString();
    }
  }
  const QString part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
  if (!readPart(zip, part, &sheet_))
    return fail(QStringLiteral("%1: the sheet \"%2\" cannot be read (%3)").arg(path, names[chosen], part));

  sharedStrings_.clear();
  if (readPart(zip, QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
    QXmlStreamReader strings(bytes);
    while (!strings.atEnd()) {
      if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
        sharedStrings_ << textOf(strings);
    }
  }
  dateStyles_.clear();
  if (readPart(zip, QStringLiteral("xl/styles.xml"), &bytes)) {
    QHash<int, bool> customDates;
    QXmlStreamReader styles(bytes);
    bool inCellFormats = false;
    while (!styles.atEnd()) {
      styles.readNext();
      if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs")) inCellFormats = false;
      if (!styles.isStartElement()) continue;
      if (styles.name() == QLatin1String("numFmt")) {
        customDates.insert(styles.attributes().value(QStringLiteral("numFmtId")).toInt(),
                           isDateFormatCode(styles.attributes().value(QStringLiteral("formatCode")).toString()));
      } else if (styles.name() == QLatin1String("cellXfs")) {
        inCellFormats = true;
      } else if (inCellFormats && styles.name() == QLatin1String("xf")) {
        const int id = styles.attributes().value(QStringLiteral("numFmtId")).toInt();
        dateStyles_ << customDates.value(id, isDateFormatId(id));
      }
    }
  }
  rewind();
  return true;
}

void XlsxReader::rewind() {
  xml_.clear();
  xml_.addData(sheet_);
  atEnd_ = false;
  lastRow_ = 0;
}

QString XlsxReader::cellText(const QString& type, const QString& style, const QString& value) const {
  if (type == QLatin1String("s")) return sharedStrings_.value(value.toInt());
  if (type == QLatin1String("b")) return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (type == QLatin1String("d")) return value.left(10);  // an ISO date and time
  if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("inlineStr")) return value;
  bool number = false;
  const double serial = value.toDouble(&number);
  if (!number) return value;
  if (dateStyles_.value(style.toInt()) && serial >= 1) {
    // Serial 60 is the 29 February 1900 that the 1900 system counts though it never was.
    const qint64 days = qint64(serial);
    const QDate date = date1904_   ? QDate(1904, 1, 1).addDays(days)
                       : days < 60 ? QDate(1899, 12, 31).addDays(days)
                                   : QDate(1899, 12, 30).addDays(days);
    if (date.isValid()) return date.toString(Qt::ISODate);
  }
  return numberText(serial);
}

bool XlsxReader::next(QStringList* values, qint64* row) {
  values->clear();
  while (!xml_.atEnd()) {
    if (xml_.readNext() != QXmlStreamReader::StartElement || xml_.name() != QLatin1String("row")) continue;
    const QString number = xml_.attributes().value(QStringLiteral("r")).toString();
    *row = number.isEmpty() ? lastRow_ + 1 : number.toLongLong();
    lastRow_ = *row;
    while (xml_.readNextStartElement()) {
      if (xml_.name() != QLatin1String("c")) {
        xml_.skipCurrentElement();
        continue;
      }
      const int referenced = columnOf(xml_.attributes().value(QStringLiteral("r")).toString());
      const int column = referenced >= 0 ? referenced : int(values->size());
      const QString type = xml_.attributes().value(QStringLiteral("t")).toString();
      const QString style = xml_.attributes().value(QStringLiteral("s")).toString();
      QString value;
      while (xml_.readNextStartElement()) {
        if (xml_.name() == QLatin1String("v"))
          value = xml_.readElementText();
        else if (xml_.name() == QLatin1String("is"))
          value = textOf(xml_);
        else
          xml_.skipCurrentElement();
      }
      const QString text = cellText(type, style, value);
      if (text.isEmpty() || column >= 16384) continue;
      while (values->size() < column) values->append(QString());
      if (values->size() == column)
        values->append(text);
      else
        (*values)[column] = text;
    }
    if (xml_.hasError()) break;
    if (values->isEmpty()) continue;  // a row with only formatting is no row of data
    return true;
  }
  if (xml_.hasError())
    return fail(QStringLiteral("row %1: the sheet's XML is damaged: %2").arg(lastRow_).arg(xml_.errorString()));
  atEnd_ = true;
  return false;
}

}  // namespace host
