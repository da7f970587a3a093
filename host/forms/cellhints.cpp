/*
 * Shows a cell's full text as a tooltip when the cell is too narrow for it. The filter sits on the
 * view's viewport, where the event's position is already in the coordinates that indexAt expects.
 */
#include "host/forms/cellhints.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace host {

CellHints::CellHints(QAbstractItemView* view) : QObject(view), view_(view) {
  view->viewport()->installEventFilter(this);
}

bool CellHints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || watched != view_->viewport()) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = view_->indexAt(help->pos());
  if (!index.isValid()) return false;
  const QString text = index.data(Qt::DisplayRole).toString();
  const QRect cell = view_->visualRect(index);
  // The room the item's text has: the cell less the style's margin at either side.
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  // In a cell 100 pixels wide with a margin of 3, text up to 94 pixels fits and gets no hint;
  // false leaves the event to the usual handling.
  if (text.isEmpty() || view_->fontMetrics().horizontalAdvance(text) <= cell.width() - 2 * margin) return false;
  QToolTip::showText(help->globalPos(), text, view_->viewport(), cell);
  return true;
}

}  // namespace host
