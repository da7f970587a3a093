#include "host/forms/zoom.h"

#include <QtMath>

#include "host/forms/form.h"
#include "host/forms/formhost.h"
#include "host/forms/formruntime.h"

namespace host {

namespace {

int currentPercent = 100;

// Pixels per point at 100 %. A point is 4/3 px on a 96-dpi screen; the forms' boxes
// were drawn for a screen font a little smaller than that, so 10 pt is drawn 12 px
// high: at that size every label and caption fits its box and the texts beside it.
constexpr double kPixelsPerPoint = 1.25;

}  // namespace

int formZoomPercent() { return currentPercent; }
double formZoom() { return currentPercent / 100.0; }

void setFormZoomPercent(int percent) {
  const QList<int>& steps = zoomSteps();
  percent = qBound(steps.first(), percent, steps.last());
  if (percent == currentPercent) return;
  currentPercent = percent;
  for (Form* form : openForms()) form->runtime()->layOut();
}

const QList<int>& zoomSteps() {
  static const QList<int> steps = {90, 100, 110, 125, 150, 175, 200, 250};
  return steps;
}

int nextZoomStep(int percent, int direction) {
  const QList<int>& steps = zoomSteps();
  if (direction > 0) {
    for (int step : steps)
      if (step > percent) return step;
    return qMin(percent, steps.last());
  }
  for (auto it = steps.crbegin(); it != steps.crend(); ++it)
    if (*it < percent) return *it;
  return qMax(percent, steps.first());
}

int scaledLength(int pixels, double zoom) { return qRound(pixels * zoom); }

QRect scaledRect(const QRect& design, double zoom) {
  const int left = scaledLength(design.x(), zoom);
  const int top = scaledLength(design.y(), zoom);
  const int right = scaledLength(design.x() + design.width(), zoom);
  const int bottom = scaledLength(design.y() + design.height(), zoom);
  return QRect(left, top, right - left, bottom - top);
}

int fontPixels(double points, double zoom) {
  // From the size at 100 %, so that a font never grows faster than the boxes do.
  const int designPixels = int(qFloor(points * kPixelsPerPoint + 1e-9));
  return qMax(1, int(qFloor(designPixels * zoom + 1e-9)));
}

QFont formFont(const FontSpec& design, double zoom) {
  QFont font(design.family);
  font.setPixelSize(fontPixels(design.points, zoom));
  font.setBold(design.bold);
  return font;
}

}  // namespace host
