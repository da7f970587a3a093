#include "host/reports/report.h"

#include <QFile>
#include <QTextDocument>

#include "host/messages/messages.h"
#include "host/reports/reportoutput.h"
#include "host/reports/reporttemplate.h"
#include "host/session.h"
#include "host/tables/tcursor.h"

namespace host {

namespace {

QString& printedHtml() {
  static QString html;
  return html;
}

}  // namespace

QString lastPrintedReportHtml() { return printedHtml(); }

bool Report::print(const ReportPrintInfo& info, const QList<ReportValue>& values, const QString& pdfName) {
  error_ = Status::ok();
  output_.clear();
  html_.clear();
  const auto fail = [this, &info](Status status) {
    error_ = Status(status.code(), info.name + QStringLiteral(": ") + status.message());
    return false;
  };

  bool exists = false;
  const QString path = Session::current().resolveFile(info.name, &exists);
  if (!exists) return fail({StatusCode::NotFound, QStringLiteral("no report file %1").arg(path)});
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return fail({StatusCode::Io, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())});
  ReportTemplate report;
  if (!report.parse(QString::fromUtf8(file.readAll()))) return fail(report.lastError());

  tCursor cursor;
  if (!cursor.open(report.tableName()))
    return fail({StatusCode::NotFound,
                 QStringLiteral("its table %1 cannot be opened: %2").arg(report.tableName(), cursor.errorText())});
  QString html;
  if (!report.render(cursor, &html, values)) return fail(report.lastError());
  cursor.close();

  QTextDocument document;
  document.setHtml(html);
  Status status;
  if (!printReportDocument(document, info.name, pdfName, info.orient, &output_, &status)) return fail(status);
  html_ = printedHtml() = html;
  messageSink().printed(info.name, output_);
  return true;
}

}  // namespace host
