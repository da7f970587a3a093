#pragma once
// Sends a laid-out report document to where prints go (report.h): the default
// printer, or a new PDF file. Internal to host/reports.

#include <QString>

#include "host/reports/report.h"
#include "host/status.h"

class QTextDocument;

namespace host {

// Prints document in the given orientation; a PDF is named for pdfName when it is
// given (report.h), for the report otherwise. On success *output holds the PDF path or
// the printer's name. False with the reason in *error when the PDF folder cannot be
// made, the file cannot be written, or the printer refuses the job.
bool printReportDocument(QTextDocument& document, const QString& reportName, const QString& pdfName,
                         PrintOrientation orient, QString* output, Status* error);

}  // namespace host
