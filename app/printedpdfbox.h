#pragma once
// The box the window shows when a print was written as a PDF: where it went, with
// buttons to open the PDF in the desktop's viewer or to send the print on to a
// printer the user picks in Qt's print dialog. The box does not wait: the form
// stays usable behind it, and Close (or Esc) dismisses it.

#include <QString>

class QMessageBox;
class QWidget;

// Shows the box for the PDF at path, printed from report; returns it (it is
// deleted once closed). Its object name is "PrintedPdf".
QMessageBox* offerPrintedPdf(QWidget* parent, const QString& report, const QString& path);

// Sends the last print to a printer chosen in the print dialog; false when the user
// cancelled or nothing was printed yet.
bool printLastReportOnPrinter(QWidget* parent);
