#include "host/transfer/writefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace host {

QString writeFailureReason(const QString& path, const QString& reported) {
  const int systemError = errno;
  const QString folder = QFileInfo(path).absolutePath();
  const QStorageInfo storage(folder);
  if (systemError == ENOSPC || (storage.isValid() && storage.bytesAvailable() == 0))
    return QStringLiteral("The disk holding %1 is full").arg(QDir::toNativeSeparators(folder));
  if (!reported.isEmpty() && reported != QLatin1String("Unknown error")) return reported;
  return systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : QStringLiteral("the write failed");
}

}  // namespace host
