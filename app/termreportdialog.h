#pragma once
// The Search Term Report (Edit > Search Term Report...): a dialog (object name
// "SearchTermReport") where the user types Find Anywhere queries, one a line, into
// "Queries" or loads them from a text file ("Load..."), and "Run" reports for each
// the documents with hits and the unique hits (found by that line and no other), and
// below them the distinct documents of the whole list, in the table "Report".
// "Export..." writes the report as made, with the catalogue, user and time, to CSV
// or XLSX (host/transfer/termreportexport.h).
//
// A line that does not parse is a box titled "ATTENTION" naming its line and column,
// the cursor put there, and no report is shown; an index that cannot be read is a
// box titled "ERROR". The dialog stays open until Close.

#include <QDialog>

#include "host/tables/searchtermreport.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TermReportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TermReportDialog(QWidget* parent);

  QPlainTextEdit* queries() const { return queries_; }
  QTableWidget* table() const { return table_; }
  // Runs the queries typed: true when the report was made and shown.
  bool run();
  // Writes the report shown to path; false when there is none or it cannot be
  // written (said in a box).
  bool exportTo(const QString& path);

 private:
  void load();
  void chooseExport();
  void showReport(const host::SearchTermReport& report);

  QPlainTextEdit* queries_;
  QTableWidget* table_;
  QLabel* said_;
  QPushButton* export_;
  host::SearchTermReport report_;
  bool made_ = false;
};
