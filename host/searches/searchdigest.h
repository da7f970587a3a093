#pragma once
// The digest the search log keeps of the documents a search found: SHA-256, in lower
// case hex, of the distinct IDs in ascending order, each written in decimal and
// followed by a line feed. So anyone can check a list of IDs against the log with
// `sort -nu ids.txt | sha256sum`. No documents found gives the digest of no bytes.

#include <QList>
#include <QString>

namespace host {

QString searchDigest(QList<qint64> ids);

}  // namespace host
