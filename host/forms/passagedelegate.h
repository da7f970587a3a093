#pragma once
// PassageDelegate: draws a list cell's rich text (a passage with the found words in
// <b>, FullTextListModel::kPassageHtmlRole) on one line, cut at the cell's edge, in
// the colours of the row (selected or not).

#include <QStyledItemDelegate>

namespace host {

class PassageDelegate : public QStyledItemDelegate {
 public:
  PassageDelegate(int htmlRole, QObject* parent) : QStyledItemDelegate(parent), htmlRole_(htmlRole) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int htmlRole_;
};

}  // namespace host
