/*
 * Computes rectangles for laying out a page: one function trims an area around obstacles, the
 * other finds where a label's text falls.
 */
#include "host/forms/pagelayout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

namespace host {

namespace {
qint64 areaOf(const QRect& rect) { return rect.isValid() ? qint64(rect.width()) * rect.height() : 0; }
}  // namespace

QRect giveWay(const QRect& area, const QList<QRect>& obstacles, int gap) {
  QRect kept = area;
  for (const QRect& obstacle : obstacles) {
    if (!kept.isValid() || !obstacle.isValid() || !kept.intersects(obstacle)) continue;
    // QRect edges are inclusive: with kept spanning x 0 to 99, an obstacle starting at 80 and gap
    // 2, the left part ends at 77.
    const QRect parts[] = {
        QRect(QPoint(kept.left(), kept.top()), QPoint(obstacle.left() - 1 - gap, kept.bottom())),
        QRect(QPoint(obstacle.right() + 1 + gap, kept.top()), QPoint(kept.right(), kept.bottom())),
        QRect(QPoint(kept.left(), kept.top()), QPoint(kept.right(), obstacle.top() - 1 - gap)),
        QRect(QPoint(kept.left(), obstacle.bottom() + 1 + gap), QPoint(kept.right(), kept.bottom())),
    };
    QRect best;
    // Parts without room count as 0, so best stays empty if none fits; on a tie the earlier part
    // wins.
    for (const QRect& part : parts)
      if (areaOf(part) > areaOf(best)) best = part;
    kept = best;
  }
  return kept.isValid() ? kept : QRect();
}

QRect labelTextRect(const QLabel& label) {
  const QFontMetrics metrics(label.font());
  const QRect inside = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
  const QRect text =
      label.wordWrap() ? metrics.boundingRect(inside, int(label.alignment()) | Qt::TextWordWrap, label.text())
                       : QStyle::alignedRect(Qt::LeftToRight, label.alignment(), metrics.size(0, label.text()), inside);
  // contentsRect() is in the label's own coordinates, so pos() shifts the result to the parent's.
  return text.translated(label.pos());
}

}  // namespace host
