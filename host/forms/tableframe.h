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
// typed, to put it right or drop it with Esc. A row another user changed or deleted
// meanwhile, and any refusal while the form closes, ask whether to keep editing or
// drop the change (pendingchange.h).
//
// A move lands on the record the user moved to as it was shown before the move:
// when the post of the row left (or what other users posted) re-sorts the rows, the
// frame follows that record to its new row.

#include <QPointer>
#include <QTableView>

#include "host/forms/entryrule.h"
#include "host/forms/form.h"

class QLabel;
class QLineEdit;

namespace host {

class TableFrameModel;

class TableFrame : public QTableView {
  Q_OBJECT
 public:
  TableFrame(const TableFrameSpec& design, QWidget* page);

  const TableFrameSpec& design() const { return spec_; }
  TableFrameModel* frameModel() const { return model_; }
  // Opens the table; false leaves a frame without rows that shows the reason in
  // their place (as it does whenever its rows cannot be read), not an empty grid.
  bool openTable();
  void setEditMode(bool on);
  // Places the frame at zoom (1.0 = the design's size): its box, font, header and row
  // heights and column widths.
  void layOut(double zoom);

  // Makes the record shown at (row, column) current, posting the row being left and
  // following that record to wherever the post put it; *landed (when given) is the
  // row it stands on now. False when that post is refused: the user has been told
  // and the frame stays on the refused row.
  bool moveToCell(int row, int column, int* landed = nullptr);
  // Types text into a cell as a user would: moves there, clears it, and enters the
  // characters one by one (the cell's rule applies: picture, one line, the field's
  // size in characters). False with the reason when the move was refused or a
  // character was.
  bool typeIntoCell(int row, int column, const QString& text, QString* reason);
  // Posts the row being edited; false when refused (the user has been told and
  // chose to keep it). closing: the form is closing, so any refusal asks whether to
  // drop the row. True also when the user dropped it.
  bool postPending(bool closing = false);
  // Closes an open cell editor without taking its text, drops the pending row and
  // shows the rows as they now stand, on the record the user was on.
  void dropPending();
  // Deletes the current row; the frame's beforeDelete (when set) may keep it.
  bool deleteCurrentRow();
  bool isEditing() const { return state() == EditingState; }  // a cell editor is open

  static QString editKeysHelp();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Only for the editor that is open: the delegate's commit and close after a focus
  // change arrive queued, also for an editor the frame has closed meanwhile (a post
  // or a close of the form), and are dropped then.
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class FrameDelegate;
  // Makes row current without the follow-up of a move of the user's.
  void standOn(int row, int column);
  // What a cell of the column takes: its picture, one line, its field's size.
  EntryRule cellRule(int column) const;
  // Hands an open cell editor's text to the model and closes it.
  void finishEditor(QAbstractItemDelegate::EndEditHint hint);
  void setColumnWidths();
  // Shows the model's read failure over the rows, or hides it.
  void showReadFailure();

  TableFrameSpec spec_;
  TableFrameModel* model_;
  QPointer<QLineEdit> editor_;  // the cell editor while one is open
  bool moving_ = false;         // a move of our own is under way
  double zoom_ = 1.0;
  QLabel* failure_ = nullptr;  // why no rows are shown, over the rows ("FrameFailure")
};

}  // namespace host
