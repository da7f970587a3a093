#include "app/quietmessages.h"

namespace {

QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (isStartupNoise(type, message)) return;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

bool isStartupNoise(QtMsgType type, const QString& message) {
  if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg) return false;
  // QStandardPaths falls back to a runtime folder of its own and says so, also when
  // the one it found has other permissions or owner than it expects.
  if (message.startsWith(QLatin1String("QStandardPaths: ")) &&
      (message.contains(QLatin1String("XDG_RUNTIME_DIR")) || message.contains(QLatin1String("runtime directory")))) {
    return true;
  }
  // Window-manager requests the platform does not carry out (offscreen, some X servers).
  return message.startsWith(QLatin1String("This plugin does not support "));
}

void installQuietMessageHandler() { previousHandler = qInstallMessageHandler(quietHandler); }
