#pragma once
// BackupManifest: the file "manifest.json" that every catalogue backup carries, so a
// backup says what it holds and a restore can check that it is whole:
//
//   { "made": "2026-12-03T14:22:05", "user": "...", "host": "...",
//     "catalogue": "/path/of/the/folder",
//     "tables": [ { "file": "TAVOMAIN.DB", "records": 1000 }, ... ],
//     "files": [ "OneRecrd.RDL" ],
//     "counter": { "table": "AUTONUM.DB", "field": "SequenceNo", "value": 1001 } }

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace host {

struct BackupManifest {
  struct Table {
    QString file;
    qint64 records = 0;
  };

  QDateTime made;
  QString user;
  QString host;
  QString catalogueFolder;
  QList<Table> tables;  // in the order they were copied
  QStringList files;    // other files, copied as they are
  QString counterTable;
  QString counterField;
  qint64 counter = 0;

  static inline const QString kFileName = QStringLiteral("manifest.json");

  QByteArray toJson() const;
  // False, with the reason, when text is not a manifest.
  static bool fromJson(const QByteArray& text, BackupManifest* manifest, QString* error);
};

}  // namespace host
