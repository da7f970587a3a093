#include "host/transfer/exporter.h"

#include <memory>

#include "host/transfer/csvexport.h"
#include "host/transfer/datexport.h"
#include "host/transfer/documentreader.h"
#include "host/transfer/xlsxexport.h"
#include "host/transfer/xlsxworkbook.h"

namespace host {

namespace {
constexpr qint64 kProgressStep = 500;
}

bool ExportSelection::fromHitTable(const QString& hitTable, ExportSelection* selection, Status* error) {
  tCursor hits;
  if (!hits.open(hitTable)) {
    *error = hits.lastError();
    return false;
  }
  // The keys are joined into one filter expression: hits 3, 7 and 12 give "3 OR 7 OR 12".
  QString ids;
  const bool read = hits.scan([&] {
    const QVariant id = hits.fieldValue(QStringLiteral("ID"));
    if (!id.isNull()) {
      if (!ids.isEmpty()) ids += QStringLiteral(" OR ");
      ids += QString::number(id.toLongLong());
    }
    return true;
  });
  if (!read) {
    *error = hits.lastError();
    return false;
  }
  *selection = ExportSelection();
  selection->fromSearch = true;
  // An empty filter means every record, so a search without hits needs this flag to keep the whole
  // catalogue from being exported.
  selection->nothing = ids.isEmpty();
  if (!ids.isEmpty()) selection->filter.insert(QStringLiteral("ID"), ids);
  return true;
}

Exporter::Format Exporter::formatOf(const QString& path) {
  if (path.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive)) return Format::Dat;
  return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? Format::Xlsx : Format::Csv;
}

bool Exporter::run(const QString& path, Format format, const ExportSelection& selection, const Progress& progress) {
  written_ = 0;
  cancelled_ = false;
  error_ = {};
  notes_.clear();
  DocumentReader reader(layout_);
  if (!reader.open(selection.filter)) {
    error_ = reader.lastError();
    return false;
  }
  std::unique_ptr<ExportTarget> target;
  if (format == Format::Xlsx) {
    notes_ = clearDeadStaging(path, {XlsxWorkbook::stagingKind()}, QStringLiteral("an export"));
    target = std::make_unique<XlsxExport>(path);
  } else if (format == Format::Dat) {
    target = std::make_unique<DatExport>(path);
  } else {
    target = std::make_unique<CsvExport>(path);
  }
  if (!target->begin(reader.header())) {
    error_ = target->lastError();
    return false;
  }
  const qint64 total = selection.nothing ? 0 : reader.count();
  bool writeFailed = false;
  if (!selection.nothing) {
    const bool read = reader.scan([&](const DocumentRecord& record) {
      if (!target->write(record)) {
        writeFailed = true;
        return false;
      }
      ++written_;
      if (progress && written_ % kProgressStep == 0 && !progress(written_, total)) {
        cancelled_ = true;
        return false;
      }
      return true;
    });
    if (writeFailed) {
      error_ = target->lastError();
      return false;
    }
    if (!read) {
      error_ = reader.lastError();
      return false;
    }
    if (cancelled_) {
      error_ = {StatusCode::Io, QStringLiteral("The export was cancelled; no file was written")};
      return false;
    }
  }
  if (progress) progress(written_, total);
  if (!target->finish(exportFacts(selection.fromSearch, written_, selection.query))) {
    error_ = target->lastError();
    return false;
  }
  return true;
}

}  // namespace host
