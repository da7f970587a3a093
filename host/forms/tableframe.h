#pragma once
// TableFrame: a table frame (grid) on a page, bound to a table through a
// TableFrameModel. The frame carries the frame's object name ("ITEMTYPE").
//
// Edit mode keys (also in the frame's tooltip): typing changes a cell; Insert, or
// typing into the empty last row, adds a row; Ctrl+Delete deletes the row (the
// frame takes it before the window's shortcut, which deletes the form's record);
// Esc drops the changes of the row being edited. A row is posted when the user leaves it and
// when the form closes. A row the table refuses is shown in an information box
// titled "ERROR" with the table's reason; the user stays on the row with what he
// typed, to put it right or drop it with Esc.

#include <QPointer>
#include <QTableView>

#include "host/forms/entryrule.h"
#include "host/forms/form.h"

class QLineEdit;

namespace host {

class TableFrameModel;

class TableFrame : public QTableView {
  Q_OBJECT
 public:
  TableFrame(const TableFrameSpec& design, QWidget* page);

  const TableFrameSpec& design() const { return spec_; }
  TableFrameModel* frameModel() const { return model_; }
  bool openTable();  // opens the table; false leaves an empty frame (the reason is kept)
  void setEditMode(bool on);
  // Places the frame at zoom (1.0 = the design's size): its box, font, header and row
  // heights and column widths.
  void layOut(double zoom);

  // Makes (row, column) current, posting the row being left. False when that post is
  // refused: the box has been shown and the frame stays on the refused row.
  bool moveToCell(int row, int column);
  // Types text into a cell as a user would: moves there, clears it, and enters the
  // characters one by one (the cell's rule applies: picture, one line, the field's
  // size in characters). False with the reason when the move was refused or a
  // character was.
  bool typeIntoCell(int row, int column, const QString& text, QString* reason);
  // Posts the row being edited; false when refused (the box has been shown).
  bool postPending();
  bool deleteCurrentRow();
  bool isEditing() const { return state() == EditingState; }  // a cell editor is open

  static QString editKeysHelp();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  friend class FrameDelegate;
  void showRefusal(const QString& reason);
  // What a cell of the column takes: its picture, one line, its field's size.
  EntryRule cellRule(int column) const;
  // Hands an open cell editor's text to the model and closes it.
  void finishEditor(QAbstractItemDelegate::EndEditHint hint);
  void setColumnWidths();

  TableFrameSpec spec_;
  TableFrameModel* model_;
  QPointer<QLineEdit> editor_;  // the cell editor while one is open
  bool moving_ = false;         // a move of our own is under way
  double zoom_ = 1.0;
};

}  // namespace host
