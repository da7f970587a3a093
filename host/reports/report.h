#pragma once
// Reports: a report file (".RDL") in the working directory is an HTML template of
// ours that names its table and holds field placeholders (reporttemplate.h gives the
// format); print renders it for the table's records and sends it to the default
// printer, or writes a PDF where there is no printer or the host is set to print to
// PDF. Either way the message sink hears of it (MessageSink::printed), so the status
// line or the driver shows where the print went.

#include <QList>
#include <QString>

#include "host/status.h"

namespace host {

enum class PrintOrientation { PrintPortrait, PrintLandscape };
constexpr PrintOrientation PrintPortrait = PrintOrientation::PrintPortrait;
constexpr PrintOrientation PrintLandscape = PrintOrientation::PrintLandscape;

// A value a report shows beside its table's fields: {{Name}} prints text (line
// breaks kept). A field of the table of the same name gives way to it.
struct ReportValue {
  QString name;  // "Manufacturers"
  QString text;
};

struct ReportPrintInfo {
  QString name;  // "OneRecrd.RDL"
  PrintOrientation orient = PrintPortrait;
};

class Report {
 public:
  // Prints the report: one page a record of its table, in the given orientation.
  // False, with nothing printed and the reason in lastError(), when the report file is
  // missing or unreadable, names no table or a field its table lacks, its table cannot
  // be read or holds no record, or the printer or the PDF file refuses the output.
  // values fill their placeholders (ReportValue). pdfName is what a PDF of the print
  // is named for ("Document-1234" gives "Document-1234.pdf", then "Document-1234-2.pdf",
  // ... so that no earlier one is overwritten); "" names it for the report, numbered
  // ("OneRecrd-1.pdf", ...).
  bool print(const ReportPrintInfo& info, const QList<ReportValue>& values = {}, const QString& pdfName = {});
  Status lastError() const { return error_; }
  QString lastOutput() const { return output_; }  // PDF path or printer name
  // The last print's text as HTML, laid out again when it is sent on to a printer.
  QString lastHtml() const { return html_; }

 private:
  Status error_;
  QString output_;
  QString html_;
};

// The HTML of the last report printed in this process ("" before any), so that a
// print written as a PDF can be sent on to a printer the user picks.
QString lastPrintedReportHtml();

// Where prints go. With a directory set, every print is written as a PDF file into
// it (created when missing); with none set (""), prints go to the default printer,
// and where the system has no printer, to a PDF in defaultPdfDirectory().
void setPrintToPdfDirectory(const QString& directory);
QString printToPdfDirectory();
// The folder for PDFs when no printer exists and none was set: the private directory.
QString defaultPdfDirectory();

}  // namespace host
