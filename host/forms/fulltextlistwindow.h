#pragma once
// FullTextListWindow: the ranked list of the documents a Find Anywhere query found
// (FullTextListModel), beside the record form whose view shows those documents. The
// list opens in rank order; a click on the Rank, ID or Date header sorts by it
// (again: the other way). Its Found column shows each document's passage with the
// query's words marked. A double click or Enter on a row moves the form to that
// document and brings the form in front.
//
// One list per form: a new query's list takes the place of the one before. The list
// closes with the form and goes with the form's top-level window.

#include <QPointer>
#include <QWidget>

#include "host/forms/fulltextlistmodel.h"

class QLabel;
class QTableView;

namespace host {

class Form;

class FullTextListWindow : public QWidget {
  Q_OBJECT
 public:
  // Shows the list of the query's documents (ids, by rank) beside form.
  static FullTextListWindow* showFor(Form& form, const QString& text, const fulltext::Query& query,
                                     const QVector<qint64>& ids, qint64 count);
  // The list open for the form; nullptr when none.
  static FullTextListWindow* openFor(const Form& form);

  ~FullTextListWindow() override;

  Form* form() const { return form_; }
  FullTextListModel* model() const { return model_; }
  QTableView* table() const { return table_; }
  QString statusText() const;

  // Moves the form to the document in row, as a double click does; false when the
  // form refused the move or no longer shows the document (said on the status line).
  bool showRowInForm(int row);
  // Sorts as a click on the column's header does.
  void sortByColumn(int column, Qt::SortOrder order);

 private:
  FullTextListWindow(Form& form, FullTextListModel* model, qint64 count);
  void headerClicked(int column);
  void showCount();

  QPointer<Form> form_;
  FullTextListModel* model_;
  QTableView* table_;
  QLabel* status_;
  qint64 count_ = 0;
};

}  // namespace host
