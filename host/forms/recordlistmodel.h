#pragma once
// RecordListModel: the records that a form's view shows (its MasterView: the whole
// table, or the records its filter lets through), one row per record, for a list
// window beside the form. The columns are given: fields of the master table joined
// into one text, or the values of a detail table whose records are linked to the
// master's record by its first field (the key), joined by "; ".
//
// Reading never takes the whole table. In the view's own order (its key) a row is a
// record position of a cursor that carries the view's filter. Sorted by another
// column, the rows are a list of keys read in that order by one statement
// (tCursor::orderedKeys, orderedGroupKeys), and a row's record is found by its key.
// Rows are read in blocks of kBlockRows when a view first asks for one of them, and
// at most kCachedBlocks blocks are kept.
//
// Following the view: follow() takes the view's filter and count again when they
// differ from the list's (a search, Reset, a new record); reread(table) forgets the
// rows read so far after a change in that table, and reads the order again when the
// list is sorted by a column of it.
//
// A read that fails keeps the reason in lastError() and says it by failed(); the
// rows it could not read show blank, and a later read tries again.

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "host/forms/masterview.h"
#include "host/status.h"
#include "host/tables/tcursor.h"

namespace host {

struct RecordListColumn {
  QString header;
  // Fields of the master table whose values the column shows, joined by separator
  // (a date from its three parts: "DateMon", "DateDay", "DateYear" and "/"), a part
  // of 0 (not given) shown blank; blank when all are blank. For a detail column: the
  // one field of the detail table.
  QStringList fields;
  QString separator;
  // The order of the column when the list is sorted by it; empty: fields.
  QStringList sortFields;
  // A detail table ("TAVOMANU.DB") linked by its first field to the master's first
  // field; empty for a column of the master.
  QString detailTable;
  int width = 0;  // pixels the column starts with; 0 for the list's default
  // A detail column may show the names a lookup list gives its values in place of
  // the values ("Dow Corning; Baxter Healthcare"): the list's table, the field its
  // values are in and the field of their names (a value without one shows as it is).
  // Sorted, such a column goes by the values.
  QString namesTable;
  QString namesValueField;
  QString namesField;
};

class RecordListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kBlockRows = 32;
  static constexpr int kCachedBlocks = 128;
  static inline const QString kDetailSeparator = QStringLiteral("; ");

  // The view must outlive the model's use; a view that is gone leaves an empty list.
  RecordListModel(MasterView* view, QList<RecordListColumn> columns, QObject* parent = nullptr);
  ~RecordListModel() override;

  // Opens the tables and takes the view's filter; false with the reason when the
  // master table, a detail table or one of the columns' fields cannot be had.
  bool open();
  const QList<RecordListColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Sorts by the column: the key's column in the view's own order, any other by a
  // list of keys in its order. On failure the order stays and failed() says why.
  void sort(int column, Qt::SortOrder order) override;
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return order_; }

  // The key (master's first field) of the record in row; 0 when it cannot be read.
  qint64 keyAt(int row) const;
  // The row that shows the record with key; -1 when the list does not hold it.
  int rowOfKey(qint64 key);
  // The record's position in the view's own order (from 1), by which the form moves
  // to it; 0 when the view no longer holds it.
  qint64 viewPosition(int row);

  // Takes the view's filter and count again when they changed: true when it did.
  bool follow();
  // Forgets the rows read: tableName (the master or a detail table) has changed.
  void reread(const QString& tableName);

  Status lastError() const { return error_; }

 signals:
  void failed(const QString& reason);

 private:
  struct Row {
    qint64 key = 0;
    QStringList texts;  // one per column
  };
  struct Block {
    QVector<Row> rows;
    quint64 used = 0;
  };

  bool isViewOrder(int column) const;
  const Row* rowAt(int row) const;
  bool readBlock(int block, Block* out) const;
  void readMasterColumns(Row* row) const;
  bool readDetailColumns(QVector<Row>* rows) const;
  bool readOrder(int column, std::vector<qint64>* keys);
  void reset(const GenFilter& filter);
  bool fail(const Status& status) const;

  QPointer<MasterView> view_;
  QList<RecordListColumn> columns_;
  QString keyField_;
  mutable tCursor main_;  // the view's filter; positions are the view's
  // A cursor on each detail column's table, null for a master column.
  mutable std::vector<std::unique_ptr<tCursor>> details_;
  std::vector<QHash<QString, QString>> names_;  // per column: value (upper case) -> name
  bool open_ = false;
  GenFilter filter_;
  qint64 count_ = 0;
  int sortColumn_ = 0;
  Qt::SortOrder order_ = Qt::AscendingOrder;
  std::vector<qint64> keys_;  // the rows' keys when sorted by a column other than the key's
  mutable QHash<int, Block> cache_;
  mutable quint64 clock_ = 0;
  mutable Status error_;
};

}  // namespace host
