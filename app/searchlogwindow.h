#pragma once
// The Search Log window (View > Search Log): every search run in the catalogue,
// newest first, with who ran it, on which machine, when (local time), its kind, the
// criteria or query, the count found and the digest of the IDs found; Run Again
// (through its search window: host/searches/searchrunner.h), Save Search... (the
// entry under a name), Export... (the whole log to a CSV or XLSX file, with the
// catalogue, user and time: host/searches/searchlogexport.h), Refresh and Close. A
// log that cannot be read says why in place of the rows. Object names for the
// driver: "SearchLogWindow", the list "LogList", the buttons "RunAgain",
// "SaveLoggedSearch", "ExportLog", "RefreshLog", "Close"; the file dialog
// "FileDialog" and the box that says what the export did, "TransferResult".

#include <QDialog>
#include <QList>

#include "host/searches/searchlog.h"

class QLabel;
class QPushButton;
class QTableWidget;

class SearchLogWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SearchLogWindow(QWidget* parent);
  void refresh();
  bool selected(host::SearchLogEntry* entry) const;

  void runAgain();
  void saveSelected();
  // Writes the whole log to path; *message is what the box says.
  bool exportTo(const QString& path, QString* message);

 private:
  void exportDialog();
  void updateButtons();

  QTableWidget* list_;
  QLabel* note_;
  QList<QPushButton*> rowButtons_;
  QList<host::SearchLogEntry> entries_;
};
