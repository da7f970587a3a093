#pragma once
// Keeps Qt's start-up notes that say nothing to a user of Quennet off the terminal:
// that XDG_RUNTIME_DIR is not set (Qt then uses a folder of its own), and that the
// offscreen platform cannot do a window manager's work ("This plugin does not
// support propagateSizeHints()"). Every other message goes where it went before.

#include <QString>
#include <QtGlobal>

// Installs the filter in front of the message handler that was in place.
void installQuietMessageHandler();
// True for a message the filter keeps off the terminal.
bool isStartupNoise(QtMsgType type, const QString& message);
