#include "host/reports/reportoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

#include "host/session.h"

namespace host {

namespace {

QString& pdfDirectorySetting() {
  static QString directory;
  return directory;
}

// A file name of its own for each print, numbered on from the highest number in the
// folder ("OneRecrd-1.pdf", "OneRecrd-2.pdf", ...), so an earlier PDF is never
// overwritten and the newest always carries the highest number.
// A PDF named for a document is first "Document-1234.pdf" itself, which counts as
// number 1, and then numbered on in the same way ("Document-1234-2.pdf").
QString newPdfPath(const QString& directory, const QString& reportName, const QString& pdfName) {
  const QString base = pdfName.isEmpty() ? QFileInfo(reportName).completeBaseName() : pdfName;
  const QRegularExpression numbered(QStringLiteral("^%1-(\\d+)\\.pdf$").arg(QRegularExpression::escape(base)),
                                    QRegularExpression::CaseInsensitiveOption);
  const QString plain = base + QStringLiteral(".pdf");
  qint64 highest = 0;
  const QStringList existing = QDir(directory).entryList(QDir::Files);
  for (const QString& name : existing) {
    const auto match = numbered.match(name);
    if (match.hasMatch()) highest = std::max(highest, match.captured(1).toLongLong());
    if (!pdfName.isEmpty() && name.compare(plain, Qt::CaseInsensitive) == 0) highest = std::max<qint64>(highest, 1);
  }
  if (!pdfName.isEmpty() && highest == 0) return QDir(directory).absoluteFilePath(plain);
  return QDir(directory).absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(base).arg(highest + 1));
}

QPageLayout::Orientation pageOrientation(PrintOrientation orient) {
  return orient == PrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

bool printToPdf(QTextDocument& document, const QString& directory, const QString& reportName, const QString& pdfName,
                PrintOrientation orient, QString* output, Status* error) {
  if (!QDir().mkpath(directory)) {
    *error = Status(StatusCode::Io, QStringLiteral("the folder %1 for PDF prints cannot be made").arg(directory));
    return false;
  }
  const QString path = newPdfPath(directory, reportName, pdfName);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageOrientation(pageOrientation(orient));
  printer.setDocName(reportName);
  document.print(&printer);
  if (printer.printerState() == QPrinter::Error || QFileInfo(path).size() == 0) {
    QFile::remove(path);
    *error = Status(StatusCode::Io, QStringLiteral("the PDF file %1 could not be written").arg(path));
    return false;
  }
  *output = path;
  return true;
}

bool printToPrinter(QTextDocument& document, const QPrinterInfo& info, const QString& reportName,
                    PrintOrientation orient, QString* output, Status* error) {
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setPageOrientation(pageOrientation(orient));
  printer.setDocName(reportName);
  document.print(&printer);
  if (printer.printerState() == QPrinter::Error) {
    *error = Status(StatusCode::Io, QStringLiteral("the printer %1 refused the job").arg(info.printerName()));
    return false;
  }
  *output = info.printerName();
  return true;
}

}  // namespace

void setPrintToPdfDirectory(const QString& directory) {
  // Made absolute here, so a later change of the current directory does not move the prints. An
  // empty name is kept empty because QDir reads it as the current directory, which would switch
  // PDF printing on.
  pdfDirectorySetting() = directory.isEmpty() ? QString() : QDir(directory).absolutePath();
}

QString printToPdfDirectory() { return pdfDirectorySetting(); }

QString defaultPdfDirectory() {
  const QString priv = Session::current().privDir();
  return priv.isEmpty() ? Session::defaultPrivDir() : priv;
}

bool printReportDocument(QTextDocument& document, const QString& reportName, const QString& pdfName,
                         PrintOrientation orient, QString* output, Status* error) {
  if (!printToPdfDirectory().isEmpty())
    return printToPdf(document, printToPdfDirectory(), reportName, pdfName, orient, output, error);
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return printToPdf(document, defaultPdfDirectory(), reportName, pdfName, orient, output, error);
  return printToPrinter(document, info, reportName, orient, output, error);
}

}  // namespace host
