#include "host/searches/searchdigest.h"

#include <QCryptographicHash>
#include <algorithm>

namespace host {

QString searchDigest(QList<qint64> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (qint64 id : ids) {
    hash.addData(QByteArray::number(id));
    hash.addData(QByteArrayView("\n"));
  }
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace host
