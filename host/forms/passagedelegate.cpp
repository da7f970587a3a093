#include "host/forms/passagedelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace host {

void PassageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString html = index.data(htmlRole_).toString();
  item.text.clear();
  QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  if (html.isEmpty()) return;

  QTextDocument document;
  document.setDefaultFont(item.font);
  // The found words stand out as a marker pen would mark them on paper.
  if (!(item.state & QStyle::State_Selected))
    document.setDefaultStyleSheet(QStringLiteral("b { background-color: #fff2a8; }"));
  document.setDocumentMargin(0);
  // One line: a passage is a stretch of one field, cut at the cell's edge.
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::NoWrap);
  document.setDefaultTextOption(wrap);
  document.setHtml(html);
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = item.palette;
  const bool selected = item.state & QStyle::State_Selected;
  context.palette.setColor(QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->save();
  painter->setClipRect(text);
  const int top = text.top() + (text.height() - int(document.size().height())) / 2;
  painter->translate(text.left(), top);
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

}  // namespace host
