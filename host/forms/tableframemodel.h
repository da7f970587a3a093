#pragma once
// TableFrameModel: the rows of a table frame, read through the table engine.
//
// Reading: a read cursor on the table (filtered to the master's link value for a
// detail frame) gives the row count and the rows; rows are read in blocks as the
// view asks for them and kept in a bounded cache, never the whole table at once.
// The count and rows are read afresh after every post and delete, so rows that other
// users posted show up as the user moves.
//
// Editing (edit mode): the row the user is changing is held here, "pending", with
// what he typed; the forms' one write path (recordwriter.h) writes it when the user
// leaves the row or the form closes (post()). While an existing row is pending its
// record lock is held, so two users never overwrite each other, and a row that
// another user changed or deleted since it was read is never written over unseen
// (Conflict). A post the table refuses (a duplicate key, a value too long, a lock
// held elsewhere) returns false, keeps the row pending with the user's text and
// keeps the reason (lastError()). In edit mode one empty row follows the last:
// typing into it adds a row.
//
// Rows are found again by their record, not their number: a keyed table re-sorts
// when a row's key changes and other users add and remove rows, so the frame asks
// where a record it showed now stands (shownRecord, rowOf).

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>
#include <optional>

#include "host/forms/form.h"
#include "host/forms/pendingchange.h"
#include "host/forms/recordwriter.h"
#include "host/status.h"
#include "host/tables/tcursor.h"

namespace host {

class TableFrameModel : public QAbstractTableModel, public PendingChange {
  Q_OBJECT
 public:
  TableFrameModel(const TableFrameSpec& design, QObject* parent);
  ~TableFrameModel() override;

  // Opens the table. False when it is missing or unreadable: the frame then shows no
  // rows and takes no edits, and lastError() says why.
  bool open();
  bool isOpen() const { return open_; }
  void setEditMode(bool on);
  bool isEditMode() const { return editMode_; }
  // Detail frames: shows the rows whose link field equals value (none for blank) and
  // gives new rows that value. Post a pending row first.
  void setLinkValue(const QVariant& value);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Records in the frame (without the empty row of edit mode).
  int recordCount() const { return count_; }
  int columnForField(const QString& field) const;  // -1 when the frame has no such column
  QString columnField(int column) const;
  int maxChars(int column) const;  // the Alpha n of the column's field, 0 otherwise

  bool hasPendingRow() const { return pending_.has_value(); }
  int pendingRow() const { return pending_ ? pending_->row : -1; }
  // Writes the pending row. True when nothing was pending.
  bool post();
  // After a Conflict: the row as it now stands, with the user's changes over it;
  // the next post writes them. False when the row is gone.
  bool keepEditing() override;
  // Forgets what was typed into the pending row and frees its lock.
  void cancelPending();
  // Deletes the row's record (a pending new row is simply dropped).
  bool deleteRow(int row);
  // Reads the count and rows afresh.
  void refresh();

  // The record shown at row as stored (not what is being typed), to find it again
  // after a post or a refresh; empty for the empty last row.
  QVector<QVariant> shownRecord(int row) const;
  // The row's stored values by field name; empty for the empty last row.
  QVariantMap rowFields(int row) const;
  // Where the record that shownRecord gave now stands: the empty last row for an
  // empty record, the row nearest `hint` when the record is gone.
  int rowOf(const QVector<QVariant>& record, int hint);

  Status lastError() const { return error_; }
  // Why the rows cannot be shown (the table could not be opened, or its rows counted);
  // OK while they can. The frame shows it in place of the rows.
  Status readFailure() const { return readFailure_; }

  // PendingChange
  bool postChange() override { return post(); }
  Status changeError() const override { return error_; }
  void dropChange() override;  // cancelPending, then the rows as they now stand

 signals:
  // A row could not be taken as the user typed it (a lock held elsewhere, a post
  // refused while moving on); the frame shows the reason.
  void refusedRow(const QString& reason);
  // readFailure() changed.
  void readFailureChanged();

 private:
  struct PendingRow {
    int row = -1;
    bool isNew = false;
    QVector<QVariant> values;  // the record as read (writer_.original()) with the user's changes
  };

  const QVector<QVariant>* rowValues(int row) const;
  bool fail(const QString& message, StatusCode code = StatusCode::InvalidValue);
  bool startPending(int row);
  GenFilter linkFilter() const;
  // Reads the count afresh; `before` is the number of rows the view was last told of.
  void refreshFrom(int before);
  void applyFilter();
  // The number of rows the read cursor shows; a count that cannot be read is kept
  // as readFailure().
  int readCount();
  void setReadFailure(const Status& failure);

  TableFrameSpec spec_;
  QVector<int> columnFields_;  // field index of each column
  TableStructure structure_;
  tCursor read_;
  RecordWriter writer_;
  bool open_ = false;
  bool editMode_ = false;
  bool linked_ = false;
  QVariant linkValue_;
  int count_ = 0;
  mutable QHash<int, QVector<QVariant>> cache_;
  std::optional<PendingRow> pending_;
  Status error_;
  Status readFailure_;
};

// A value as a frame or field shows it: numbers as decimal text, blank as "".
QString displayText(const QVariant& value);
// Typed text as a field of this type stores it: blank becomes null, a number field
// reads the digits. False with a reason for letters in a number field.
bool storedFromText(const FieldDef& field, const QString& text, QVariant* value, QString* reason);

}  // namespace host
