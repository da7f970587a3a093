#pragma once
// RecordListWindow: a window beside a form that lists the records its view shows
// (RecordListModel), one row per record. A click on a column header sorts by that
// column (again: the other way); columns can be resized and hidden (the header's
// context menu), and how they stand is kept for the next session, per form. Rows
// can be selected. A double click or Enter on a row moves the form to that record
// and brings the form's window in front of the list.
//
// The list follows the form: a new filter or a change in the number of records
// (a search, Reset, a new record) lists the view's records again, and a change
// written through the form (the master record or a linked table frame's row)
// shows when the list next paints.
//
// The window is a top-level window of its own (the host's window may come in front of
// it); it closes with the form and goes with the form's top-level window.

#include <QPointer>
#include <QWidget>

#include "host/forms/recordlistmodel.h"

class QLabel;
class QTableView;
class QTimer;

namespace host {

class Form;

class RecordListWindow : public QWidget {
  Q_OBJECT
 public:
  // Shows the list of form's master view with these columns, or brings forward the
  // list already open for it. nullptr, with the reason, when the form has no view
  // of a table or the list cannot read it.
  static RecordListWindow* showFor(Form& form, const QList<RecordListColumn>& columns, QString* error);
  // The list open for the form; nullptr when none.
  static RecordListWindow* openFor(const Form& form);

  ~RecordListWindow() override;

  Form* form() const { return form_; }
  RecordListModel* model() const { return model_; }
  QTableView* table() const { return table_; }

  // Moves the form to the record in row, as a double click does; false when the
  // form refused the move or no longer holds the record.
  bool showRowInForm(int row);
  // Sorts by the column as a click on its header does.
  void sortByColumn(int column, Qt::SortOrder order);
  void setColumnShown(int column, bool shown);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  RecordListWindow(Form& form, const QList<RecordListColumn>& columns, QWidget* parent);
  void headerClicked(int column);
  void headerMenu(const QPoint& point);
  void showCount();
  void followSoon(bool reread, const QString& table = QString());
  void follow();
  QString settingsKey() const;
  void saveColumns() const;
  void restoreColumns();

  QPointer<Form> form_;
  RecordListModel* model_;
  QTableView* table_;
  QLabel* status_;
  QTimer* followTimer_;
  QStringList changedTables_;
};

}  // namespace host
