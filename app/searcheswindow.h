#pragma once
// The Searches window (Edit > Searches...): the saved searches the user sees, the
// team's and the user's own, with Run (runs the one selected through its search
// window: host/searches/searchrunner.h), Rename..., Save As... (a copy under another
// name, or as the team's), Delete (after a question) and Close. A list that cannot
// be read says why in place of the rows. Object names for the driver:
// "SearchesWindow", the list "SearchList", the buttons "RunSearch", "RenameSearch",
// "SaveSearchAs", "DeleteSearch", "Close"; the rename dialog "RenameSearch" with its
// field "SearchName" and buttons "Rename" and "Cancel".

#include <QDialog>
#include <QList>

#include "host/searches/savedsearches.h"

class QLabel;
class QPushButton;
class QTableWidget;

class SearchesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SearchesWindow(QWidget* parent);
  // Reads the list again, keeping the row selected where it can.
  void refresh();
  // The search on the selected row; false when none is selected.
  bool selected(host::SavedSearch* search) const;

  void runSelected();
  void renameSelected();
  void saveSelectedAs();
  void deleteSelected();

 private:
  void updateButtons();

  QTableWidget* list_;
  QLabel* note_;
  QList<QPushButton*> rowButtons_;
  QList<host::SavedSearch> searches_;
};
