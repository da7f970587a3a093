#pragma once
// How the objects of a page share its room. Every object stands at its given place
// and size, and those places overlap here and there by a few pixels (a field's box
// running under the label of the field beside it). Labels, texts, buttons and grids
// never move; a field's edit area, the one part whose size is the host's to choose
// within the field's box, gives way: it is cut back until it runs under nothing.

#include <QList>
#include <QRect>

class QLabel;

namespace host {

// The part of area that overlaps none of the obstacles. Each obstacle that area
// overlaps cuts it on one side: of the four parts that lie wholly left of, right of,
// above and below the obstacle (gap pixels away), the largest is kept. Obstacles
// are taken in order; an empty rectangle when nothing is left.
QRect giveWay(const QRect& area, const QList<QRect>& obstacles, int gap);

// Where the label's text is drawn, in its parent's coordinates: the text's bounding
// box, aligned in the label as the label aligns it.
QRect labelTextRect(const QLabel& label);

}  // namespace host
