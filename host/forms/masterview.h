#pragma once
// MasterView: a form's view of its master table. It keeps a cursor on the table, the
// current record's values and its position, never the records themselves: every
// move asks the table engine, so the count and positions follow what other users
// posted, and the current record is followed by its key (not by its position)
// whatever other users add or remove. The view carries a filter of its own
// (dmResync hands it one).
//
// Editing: what the user types into bound fields is held as pending text of the
// current record, under the record's lock, and written (post()) before any move and
// when the form closes, through the forms' one write path (recordwriter.h). A post
// the table refuses keeps the text and returns false with the reason in
// lastError(); a refused post stops the move. A record that another user changed
// or deleted since the view read it is never written over unseen (Conflict).

#include <QMap>
#include <QObject>
#include <QVector>

#include "host/forms/pendingchange.h"
#include "host/forms/recordwriter.h"
#include "host/status.h"
#include "host/tables/tcursor.h"

namespace host {

class MasterView : public QObject, public PendingChange {
  Q_OBJECT
 public:
  MasterView(const QString& tableName, const QString& modelName, QObject* parent);

  // Opens the table, on its first record; false (an empty view) when it cannot.
  bool open();
  bool isOpen() const { return open_; }
  QString tableName() const { return tableName_; }
  QString modelName() const { return modelName_; }
  // True when name is the data-model name ("TavoMain") or the table's own name.
  bool answersTo(const QString& name) const;
  // The view's filter: which records of the table it shows (empty: all of them).
  GenFilter filter() const { return view_.genFilter(); }
  const TableStructure& structure() const { return view_.structure(); }

  bool hasRecord() const { return position_ > 0; }
  qint64 position() const { return position_; }  // 1.. count; 0 without a record
  // Visible records; read from the table when first asked after a move, so a form
  // that shows no count never has the table count them.
  qint64 count();
  // The current record's field as shown: the user's pending text where he typed.
  QVariant value(const QString& field) const;
  QString text(const QString& field) const;
  // The current record as read, every field in order, without what the user typed.
  QVector<QVariant> record() const { return record_; }
  int maxChars(const QString& field) const;  // Alpha n, 0 otherwise

  bool home();
  bool end();
  bool nextRecord();
  bool priorRecord();
  bool moveToPosition(qint64 position);
  // Record number of the table as a whole. With a filter, the view finds that record
  // among its own; when the filter hides it, the view drops the filter so it can be
  // shown (New Item's record must be seen).
  bool moveToRecordNumber(qint64 recordNumber);
  // The first record of the view whose field (from 0) holds value. False when the
  // view has none (NotFound in lastError(); *hidden true when the table holds one
  // that the view's filter leaves out) or cannot be read; the view stays put.
  bool moveToValue(int field, const QVariant& value, bool* hidden);
  // Takes the cursor's filter and its current record, found by its key.
  bool resync(tCursor& cursor);
  // Reads the current record and the count afresh.
  void reload();

  // The user typed text into the bound field. Starts editing the record (and takes
  // its lock: a lock held elsewhere, or a record gone, is reported by refused(); the
  // text is kept).
  void setEditedText(const QString& field, const QString& text);
  bool hasPending() const { return !edited_.isEmpty(); }
  // Writes the pending change. False with the reason in lastError(): Conflict when
  // another user changed or deleted the record since the view read it.
  bool post();
  // After a Conflict: shows the record as it now stands, with what the user typed
  // over it; the next post writes that. False when the record is gone.
  bool keepEditing() override;
  // Withdraws the pending change (its lock is freed) and reads the record afresh as
  // it now stands.
  void cancel();

  Status lastError() const { return error_; }
  // The field whose text the last refused post could not take (a letter in a number,
  // a date that cannot exist), for the form to put the user back in it; "" when the
  // refusal was of the record as a whole.
  QString refusedField() const { return refusedField_; }

  // PendingChange
  bool postChange() override { return post(); }
  Status changeError() const override { return error_; }
  void dropChange() override { cancel(); }

 signals:
  void moved();   // another record is current, or the current one was read afresh
  void posted();  // the user's change of the current record was written to the table
  void refused(const QString& reason);

 private:
  bool fail(const QString& message, StatusCode code = StatusCode::InvalidValue);
  bool failFrom(const tCursor& cursor);
  bool beginChange();
  bool afterMove(bool moved);
  // Makes the record the view's current one, found by its key; its neighbour at the
  // current position when it is gone.
  void showRecord(const QVector<QVariant>& record);

  QString tableName_;
  QString modelName_;
  tCursor view_;
  RecordWriter writer_;
  bool open_ = false;
  qint64 position_ = 0;
  qint64 count_ = 0;
  bool countKnown_ = false;
  QVector<QVariant> record_;
  QMap<int, QString> edited_;  // field index -> text typed
  Status error_;
  QString refusedField_;
};

}  // namespace host
