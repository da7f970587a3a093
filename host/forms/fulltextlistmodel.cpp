#include "host/forms/fulltextlistmodel.h"

#include <algorithm>

#include "host/tables/fulltextsearch.h"

namespace host {

namespace {

QString fieldLine(const QString& text) { return QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")); }

}  // namespace

QString fullTextDateText(qint64 date) {
  if (date <= 0) return QString();
  auto part = [](qint64 value) { return value == 0 ? QString() : QString::number(value); };
  return QStringLiteral("%1/%2/%3").arg(part(date / 100 % 100), part(date % 100), part(date / 10000));
}

FullTextListModel::FullTextListModel(QString text, fulltext::Query query, QVector<qint64> ids, QObject* parent)
    : QAbstractTableModel(parent), text_(std::move(text)), query_(std::move(query)), ids_(std::move(ids)) {
  for (int i = 0; i < ids_.size(); ++i) rankOf_.insert(ids_[i], i + 1);
}

int FullTextListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

int FullTextListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FullTextListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::ToolTipRole) {
    return sortable(section) ? QStringLiteral("Click to sort by this column, again for the other way")
                             : QStringLiteral("Sort by Rank, ID or Date");
  }
  if (role != Qt::DisplayRole) return {};
  static const QStringList headers = {QStringLiteral("Rank"),  QStringLiteral("ID"),        QStringLiteral("Date"),
                                      QStringLiteral("Title"), QStringLiteral("Case Name"), QStringLiteral("Found")};
  return headers.value(section);
}

const FullTextListModel::Row* FullTextListModel::rowAt(int row) const {
  const int block = row / kBlockRows;
  auto found = blocks_.constFind(block);
  if (found == blocks_.constEnd()) {
    const int first = block * kBlockRows;
    const QVector<qint64> wanted = ids_.mid(first, kBlockRows);
    QList<fulltext::DocumentText> documents;
    FullTextSearch search;
    if (!search.documents(wanted, &documents)) {
      error_ = search.lastError();
      emit const_cast<FullTextListModel*>(this)->failed(error_.message());
      return nullptr;
    }
    QVector<Row> rows(wanted.size());
    for (const fulltext::DocumentText& document : documents) {
      const int at = int(wanted.indexOf(document.id));
      if (at < 0) continue;
      rows[at] = {true, document, fulltext::findPassage(document, query_)};
    }
    // Few blocks are looked at in one sitting; a long scroll forgets the oldest.
    if (blocks_.size() >= 256) blocks_.clear();
    found = blocks_.insert(block, rows);
  }
  const Row& read = found->at(row % kBlockRows);
  return read.read ? &read : nullptr;
}

QVariant FullTextListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ids_.size()) return {};
  if (role != Qt::DisplayRole && role != kPassageHtmlRole && role != Qt::ToolTipRole) return {};
  const qint64 id = ids_[index.row()];
  if (index.column() == Rank) return role == Qt::DisplayRole ? QVariant(rankOf_.value(id)) : QVariant();
  if (index.column() == Id) return role == Qt::DisplayRole ? QVariant(id) : QVariant();
  const Row* row = rowAt(index.row());
  if (!row) return {};
  using fulltext::IndexField;
  switch (index.column()) {
    case Date:
      return role == Qt::DisplayRole ? fullTextDateText(row->document.date) : QVariant();
    case Title:
      return fieldLine(row->document.fields[int(IndexField::Title)]);
    case CaseName:
      return fieldLine(row->document.fields[int(IndexField::CaseName)]);
    case Found:
      if (role == kPassageHtmlRole) return fulltext::passageHtml(row->passage);
      if (role == Qt::ToolTipRole) {
        return row->passage.text.isEmpty()
                   ? QVariant()
                   : QVariant(QStringLiteral("%1: %2").arg(
                         QString::fromLatin1(fulltext::indexFields().at(int(row->passage.field)).column),
                         row->passage.text));
      }
      return row->passage.text;
    default:
      return {};
  }
}

bool FullTextListModel::sortBy(Column column, Qt::SortOrder order) {
  if (!sortable(column)) return false;
  FullTextHits hits;
  if (column == Rank) {
    hits.ids = rankOf_.keys().toVector();
    std::sort(hits.ids.begin(), hits.ids.end(), [this](qint64 a, qint64 b) { return rankOf_[a] < rankOf_[b]; });
  } else {
    FullTextSearch search;
    if (!search.run(query_, column == Date ? FullTextOrder::Date : FullTextOrder::Id, -1, &hits)) {
      error_ = search.lastError();
      emit failed(error_.message());
      return false;
    }
  }
  if (order == Qt::DescendingOrder) std::reverse(hits.ids.begin(), hits.ids.end());
  beginResetModel();
  ids_ = hits.ids;
  blocks_.clear();
  sortColumn_ = column;
  order_ = order;
  endResetModel();
  error_ = Status::ok();
  return true;
}

}  // namespace host
