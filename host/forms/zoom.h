#pragma once
// Zoom: the one scale at which every form is drawn, for the whole application. A
// form's objects keep their design (positions and sizes at 100 %, geometry.h; fonts
// in points); at zoom z each edge, each length and each font is that design times z,
// so the forms grow and shrink as a whole and what fits at one zoom fits at all.
//
// Fonts are given in points but drawn in pixels, whatever the screen's dots per
// inch, because the forms' boxes are in pixels too: a font that fits a box on one
// screen then fits it on every screen.
//
// Changing the zoom lays out again every open form; forms opened later take it.

#include <QFont>
#include <QList>
#include <QRect>

namespace host {

struct FontSpec;

// The zoom in percent; 100 is the design size.
int formZoomPercent();
double formZoom();
// Sets the zoom (kept within the steps below) and lays out every open form at it.
void setFormZoomPercent(int percent);

// The zooms the view offers, smallest first; 100 is among them.
const QList<int>& zoomSteps();
// The step after (direction 1) or before (-1) percent; percent itself at either end.
int nextZoomStep(int percent, int direction);

// A length, or a rectangle's edges, at 100 % scaled to zoom (1.0 = 100 %). Edges are
// scaled rather than widths, so objects that touch at 100 % touch at every zoom.
int scaledLength(int pixels, double zoom);
QRect scaledRect(const QRect& design, double zoom);

// The pixel size of a font of `points` drawn at zoom: its size at 100 % times zoom,
// rounded down, so that a text never outgrows the box it fits at 100 %.
int fontPixels(double points, double zoom);
QFont formFont(const FontSpec& design, double zoom);

}  // namespace host
