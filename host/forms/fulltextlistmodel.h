#pragma once
// FullTextListModel: the documents a Find Anywhere query found, one row each, in the
// order the index gave them (by rank, date or ID), for the list of its hits. Its
// columns: the rank, ID, date, title, case name and the passage where the query's
// words stand (host/fulltext/passage.h), the words marked. A row's document is read
// through the index (FullTextSearch::documents) when a view first asks for it, in
// blocks of kBlockRows rows, so a long list costs only the rows shown.
//
// Sorting asks the index for the same query's documents in another order. A read
// that fails says so by failed(reason); its rows show blank, and a later look tries
// again.

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include "host/fulltext/documenttext.h"
#include "host/fulltext/passage.h"
#include "host/fulltext/query.h"
#include "host/status.h"
#include "host/store/storefulltext.h"

namespace host {

class FullTextListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { Rank, Id, Date, Title, CaseName, Found, ColumnCount };
  static constexpr int kBlockRows = 32;
  // The passage as rich text (the words in <b>), for the passage column's delegate.
  static constexpr int kPassageHtmlRole = Qt::UserRole + 1;

  // ids: the documents the query found, by rank (ties by ID).
  FullTextListModel(QString text, fulltext::Query query, QVector<qint64> ids, QObject* parent = nullptr);

  QString queryText() const { return text_; }
  const QVector<qint64>& ids() const { return ids_; }
  qint64 idAt(int row) const { return row >= 0 && row < ids_.size() ? ids_[row] : 0; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Rank, Id and Date sort (the other columns keep the order); false, the order as
  // it was, when the index cannot give the new one (lastError()).
  bool sortBy(Column column, Qt::SortOrder order);
  void sort(int column, Qt::SortOrder order) override { sortBy(Column(column), order); }
  Column sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return order_; }
  static bool sortable(int column) { return column == Rank || column == Id || column == Date; }

  Status lastError() const { return error_; }

 signals:
  void failed(const QString& reason);

 private:
  struct Row {
    bool read = false;
    fulltext::DocumentText document;
    fulltext::Passage passage;
  };
  const Row* rowAt(int row) const;

  QString text_;
  fulltext::Query query_;
  QVector<qint64> ids_;
  QHash<qint64, int> rankOf_;  // ID -> its place by rank, from 1
  Column sortColumn_ = Rank;
  Qt::SortOrder order_ = Qt::AscendingOrder;
  mutable QHash<int, QVector<Row>> blocks_;
  mutable Status error_;
};

// A date of the index (yyyymmdd) as the record form shows it: "3/14/1990", a part
// that is 0 left blank ("3//1990"); "" for no date.
QString fullTextDateText(qint64 date);

}  // namespace host
