#include "host/transfer/datexport.h"

#include "host/transfer/csvexport.h"
#include "host/transfer/writefailure.h"

namespace host {

namespace {
const QChar kQualifier(0x00FE);
const QChar kSeparator(0x14);
const QChar kLineBreak(0x00AE);
}  // namespace

QString DatExport::controlNumber(qint64 id) { return QStringLiteral("DOC%1").arg(id, 6, 10, QLatin1Char('0')); }

bool DatExport::fail() {
  error_ = {StatusCode::Io, QStringLiteral("Cannot write %1: %2")
                                .arg(file_.fileName(), writeFailureReason(file_.fileName(), file_.errorString()))};
  return false;
}

bool DatExport::writeRecord(const QStringList& values) {
  QString line;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) line += kSeparator;
    QString value = values[i];
    value.replace(QLatin1String("\r\n"), QString(kLineBreak));
    value.replace(QLatin1Char('\r'), kLineBreak).replace(QLatin1Char('\n'), kLineBreak);
    line += kQualifier + value + kQualifier;
  }
  line += QLatin1String("\r\n");
  const QByteArray bytes = line.toUtf8();
  return file_.write(bytes) == bytes.size() || fail();
}

bool DatExport::begin(const QStringList& header) {
  if (!file_.open(QIODevice::WriteOnly) || file_.write("\xEF\xBB\xBF") != 3) return fail();
  return writeRecord(QStringList{QStringLiteral("BEGDOC"), QStringLiteral("ENDDOC")} + header);
}

bool DatExport::write(const DocumentRecord& record) {
  const qint64 id = record.fields.value(0).toLongLong();
  row_ = {controlNumber(id), controlNumber(id)};
  for (const QVariant& value : record.fields) {
    if (value.isNull())
      row_.append(QString());
    else if (value.typeId() == QMetaType::LongLong)
      row_.append(QString::number(value.toLongLong()));
    else
      row_.append(value.toString());
  }
  for (const QStringList& values : record.details) row_.append(values.join(QLatin1Char(';')));
  for (const QString& value : std::as_const(row_)) {
    if (value.contains(kQualifier) || value.contains(kSeparator)) {
      error_ = {StatusCode::InvalidValue,
                QStringLiteral("Document %1 holds a þ or the character 0x14, which a DAT file cannot hold; export it "
                               "as CSV or XLSX")
                    .arg(id)};
      return false;
    }
  }
  return writeRecord(row_);
}

bool DatExport::finish(const QList<ExportFact>& facts) { return CsvExport::commitWithFacts(&file_, facts, &error_); }

}  // namespace host
