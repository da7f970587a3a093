#include "host/transfer/importsource.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "host/transfer/textencoding.h"

namespace host {

namespace {

// The separator the first row holds most of, outside quotes; a comma when none.
char separatorOfFirstRow(const QByteArray& start) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : start) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

QString separatorName(char separator) {
  return separator == '\t' ? QStringLiteral("tab") : QStringLiteral("\"%1\"").arg(QLatin1Char(separator));
}

}  // namespace

bool ImportSource::isWorkbook(const QString& path) {
  if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return true;
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

bool ImportSource::isLoadFile(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0;
}

bool ImportSource::fail(const QString& message) {
  error_ = message;
  return false;
}

bool ImportSource::open(const QString& path, const Options& options) {
  notes_.clear();
  error_.clear();
  if (isWorkbook(path)) {
    if (!options.encoding.isEmpty() || !options.separator.isEmpty())
      notes_ << QStringLiteral("An XLSX workbook has no encoding or separator to choose; the choice was not used.");
    workbook_ = std::make_unique<XlsxReader>();
    if (!workbook_->open(path, options.sheet)) return fail(workbook_->error());
    return true;
  }
  if (!options.sheet.isEmpty()) return fail(QStringLiteral("%1 is no XLSX workbook: it has no sheets").arg(path));
  loadFile_ = isLoadFile(path);
  if (loadFile_ && !options.separator.isEmpty())
    return fail(QStringLiteral("A DAT file's values are separated by the byte 0x14: it has no separator to choose"));
  return openText(path, options);
}

bool ImportSource::openText(const QString& path, const Options& options) {
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("Cannot read %1: %2").arg(path, file_.errorString()));
  TextEncoding encoding = TextEncoding::Utf8;
  if (!options.encoding.isEmpty()) {
    if (!encodingOfName(options.encoding, &encoding))
      return fail(QStringLiteral("The encoding \"%1\" is none that an import reads: name utf-8, utf-16 or "
                                 "windows-1252")
                      .arg(options.encoding));
  } else if (!findEncoding(&file_, &encoding)) {
    return fail(QStringLiteral("Cannot read %1: %2").arg(path, file_.errorString()));
  }
  text_ = &file_;
  if (encoding != TextEncoding::Utf8) {
    if (!copy_.open() || !writeAsUtf8(&file_, encoding, &copy_) || !copy_.flush() || !copy_.seek(0))
      return fail(
          QStringLiteral("Cannot make a UTF-8 copy of %1 in the temporary folder: %2").arg(path, copy_.errorString()));
    text_ = &copy_;
    if (options.encoding.isEmpty() && encoding == TextEncoding::Windows1252)
      notes_ << QStringLiteral("The file is not UTF-8 text: read as Windows-1252.");
    else if (options.encoding.isEmpty())
      notes_ << QStringLiteral("The file was read as %1, as its byte-order mark says.").arg(encodingName(encoding));
  }
  if (loadFile_) return rewind();
  // The first bytes, without a byte-order mark, say the separator.
  QByteArray start = text_->peek(1 << 16);
  if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
  static const QRegularExpression separatorLine(QStringLiteral("^sep=(.)[ \\t]*(\\r\\n|\\r|\\n|$)"));
  const QRegularExpressionMatch named = separatorLine.match(QString::fromUtf8(start.left(16)));
  separatorLine_ = named.hasMatch();
  const QString given = options.separator;
  if (!given.isEmpty()) {
    if (given.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 || given == QLatin1String("\\t"))
      separator_ = '\t';
    else if (given.size() == 1 && given[0].unicode() < 128 && given[0] != QLatin1Char('"') &&
             given[0] != QLatin1Char('\n') && given[0] != QLatin1Char('\r'))
      separator_ = char(given[0].unicode());
    else
      return fail(
          QStringLiteral("The separator \"%1\" cannot be used: name one character, such as \";\", or tab").arg(given));
  } else if (separatorLine_) {
    const QChar named0 = named.captured(1).at(0);
    if (named0.unicode() >= 128 || named0 == QLatin1Char('"'))
      return fail(QStringLiteral("The first line \"sep=%1\" names a separator that cannot be used").arg(named0));
    separator_ = char(named0.unicode());
  } else {
    separator_ = separatorOfFirstRow(start);
  }
  if (separator_ != ',' && given.isEmpty())
    notes_ << QStringLiteral("The values are separated by %1.").arg(separatorName(separator_));
  return rewind();
}

bool ImportSource::rewind() {
  if (workbook_) {
    workbook_->rewind();
    headerWidth_ = -1;
    return true;
  }
  if (!text_->seek(0)) return fail(QStringLiteral("Cannot read the file again: %1").arg(text_->errorString()));
  if (loadFile_) {
    dat_ = std::make_unique<DatReader>(text_);
    return true;
  }
  csv_ = std::make_unique<CsvReader>(text_, separator_);
  if (separatorLine_) {
    QStringList skipped;
    qint64 line = 0;
    csv_->next(&skipped, &line);
  }
  return true;
}

bool ImportSource::next(QStringList* values, qint64* row) {
  if (workbook_) {
    if (!workbook_->next(values, row)) return false;
    if (headerWidth_ < 0) headerWidth_ = values->size();
    while (values->size() < headerWidth_) values->append(QString());
    return true;
  }
  if (dat_) return dat_->next(values, row);
  qint64 line = 0;
  if (!csv_->next(values, &line)) return false;
  *row = csv_->row() - (separatorLine_ ? 1 : 0);
  return true;
}

bool ImportSource::atEnd() const {
  if (workbook_) return workbook_->atEnd();
  return dat_ ? dat_->atEnd() : csv_ && csv_->atEnd();
}

QString ImportSource::error() const {
  if (!error_.isEmpty()) return error_;
  return workbook_ ? workbook_->error() : dat_ ? dat_->error() : csv_ ? csv_->error() : QString();
}

qint64 ImportSource::position() const { return workbook_ ? workbook_->position() : text_ ? text_->pos() : 0; }
qint64 ImportSource::size() const { return workbook_ ? workbook_->size() : text_ ? text_->size() : 0; }

}  // namespace host
