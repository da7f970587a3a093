#pragma once
// Positions and sizes of form objects. Forms give them in twips (1440 to the inch)
// or inches; on screen 1 inch is 96 px at 100 % scale.

#include <QRect>
#include <QSize>

namespace host {

constexpr int kTwipsPerInch = 1440;
constexpr int kPixelsPerInch = 96;

inline int twipsToPixels(int twips) { return (twips * kPixelsPerInch + kTwipsPerInch / 2) / kTwipsPerInch; }
inline int inchesToPixels(double inches) { return static_cast<int>(inches * kPixelsPerInch + 0.5); }

// A rectangle given in twips: left, top, width, height.
inline QRect twips(int x, int y, int width, int height) {
  return {twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height)};
}
// A rectangle given in inches: left, top, width, height.
inline QRect inches(double x, double y, double width, double height) {
  return {inchesToPixels(x), inchesToPixels(y), inchesToPixels(width), inchesToPixels(height)};
}
inline QSize inchesSize(double width, double height) { return {inchesToPixels(width), inchesToPixels(height)}; }

}  // namespace host
