#pragma once
// Find Anywhere (Edit menu and the record tool bar, Ctrl+Shift+F, from any form): a
// dialog (object name "FindAnywhere") with a query box ("Query") whose Enter, or
// the button "Find", runs the query over the catalogue's full-text index
// (host/tables/fulltextsearch.h).
//
// What the user is told: a query that does not parse is a box titled "ATTENTION"
// with the parser's message, which names the column (the cursor is put there), and
// nothing is searched; an index that cannot be read is a box titled "ERROR" with the
// reason; a query that finds nothing says "No documents hold QUERY" and leaves the
// record form as it was. Found documents put the record form (opened when it is not)
// on exactly them, as Find puts it on FINDER's hits, on the best of them, and open
// the ranked list of them beside it (host/forms/fulltextlistwindow.h); the query is
// recorded as the last search, so that an export of the view names it. The dialog
// stays open for another query after a refusal, and closes when the list opens. Each
// query run is logged (host/searches/searchlog.h); "Save..." keeps it under a name.

#include <QDialog>
#include <QObject>

class QAction;
class QLabel;
class QLineEdit;

class FindAnywhereDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindAnywhereDialog(QWidget* parent);

  // Runs the query typed: true when documents were found and shown.
  bool find();
  // Save...: keeps the query typed under a name (savesearchdialog.h); a query that
  // does not parse is refused as Find refuses it.
  bool save();
  QLineEdit* queryBox() const { return query_; }

 private:
  QLineEdit* query_;
  QLabel* said_;
};

// What running a query did, for the dialog's line.
struct FindAnywhereOutcome {
  bool shown = false;   // documents were found and the form and the list show them
  QString said;         // why none are shown ("No documents hold zebra"); "" when shown
  int errorColumn = 0;  // the column of a query that does not parse, from 1
};

// Runs text as the dialog does, without the dialog (the driver's `find`); the boxes
// are shown as the dialog shows them.
FindAnywhereOutcome findAnywhere(const QString& text);

class FindAnywhereCommand : public QObject {
  Q_OBJECT
 public:
  // Also runs saved and logged queries again (host/searches/searchrunner.h) while
  // it lives.
  FindAnywhereCommand(QWidget* window, QObject* parent);
  ~FindAnywhereCommand() override;
  QAction* action() const { return action_; }
  // Opens the dialog, or brings the open one forward.
  FindAnywhereDialog* trigger();

 private:
  QWidget* window_;
  QAction* action_;
};
