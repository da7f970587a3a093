#include "host/transfer/csvexport.h"

#include <QFile>

#include "host/transfer/formulaguard.h"
#include "host/transfer/writefailure.h"

namespace host {

QString joinedDetails(const QStringList& values) { return values.join(QStringLiteral("; ")); }

CsvExport::CsvExport(const QString& path) : file_(path) {}

bool CsvExport::fail() {
  error_ = {StatusCode::Io, QStringLiteral("Cannot write %1: %2")
                                .arg(file_.fileName(), writeFailureReason(file_.fileName(), file_.errorString()))};
  return false;
}

bool CsvExport::begin(const QStringList& header) {
  if (!file_.open(QIODevice::WriteOnly)) return fail();
  writer_ = std::make_unique<CsvWriter>(&file_);
  return (writer_->writeByteOrderMark() && writer_->writeRecord(header)) || fail();
}

bool CsvExport::write(const DocumentRecord& record) {
  row_.clear();
  for (const QVariant& value : record.fields) {
    if (value.isNull()) {
      row_.append(QString());
    } else if (value.typeId() == QMetaType::LongLong) {
      // Numbers skip the guard: the number -5 is written as -5, while the text -5 gets an
      // apostrophe before it.
      row_.append(QString::number(value.toLongLong()));
    } else {
      row_.append(guardFormula(value.toString()));
    }
  }
  for (const QStringList& values : record.details) row_.append(guardFormula(joinedDetails(values)));
  return writer_->writeRecord(row_) || fail();
}

bool CsvExport::commitWithFacts(QSaveFile* file, const QList<ExportFact>& facts, Status* error) {
  QSaveFile side(factsPath(file->fileName()));
  if (!side.open(QIODevice::WriteOnly) || side.write(exportFactsText(facts).toUtf8()) < 0 || !side.commit()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot write %1: %2")
                                  .arg(side.fileName(), writeFailureReason(side.fileName(), side.errorString()))};
    return false;
  }
  if (!file->commit()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot write %1: %2")
                                  .arg(file->fileName(), writeFailureReason(file->fileName(), file->errorString()))};
    QFile::remove(side.fileName());
    return false;
  }
  return true;
}

bool CsvExport::finish(const QList<ExportFact>& facts) {
  if (!writer_->flush()) return fail();
  return commitWithFacts(&file_, facts, &error_);
}

}  // namespace host
