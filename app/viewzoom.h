#pragma once
// The zoom at which the window draws the forms (View > Zoom In, Zoom Out, Actual
// Size), kept for the user between sessions as the print setting is. The window
// restores it when it is made; headless runs (drive, run) draw at 100 % whatever is
// kept, so their pictures do not depend on it.

namespace viewzoom {

// The kept zoom in percent; 100 when none is kept.
int savedPercent();
// Keeps percent for the next session (100 keeps nothing).
void savePercent(int percent);

}  // namespace viewzoom
