/*
 * Turns a backup's manifest into JSON text and back. The two directions share nothing but the key
 * names, so a key changed in one must be changed in the other, and backups already made keep the
 * old one. Reading insists on valid JSON with a list of tables; other missing values get defaults,
 * and comparing them with the real files is left to the restore.
 */
#include "host/transfer/backupmanifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace host {

QByteArray BackupManifest::toJson() const {
  QJsonArray tableList;
  for (const Table& table : tables)
    tableList.append(QJsonObject{{QStringLiteral("file"), table.file}, {QStringLiteral("records"), table.records}});
  // Qt::ISODate writes whole seconds, so a manifest read back has lost the milliseconds of made.
  QJsonObject root{
      {QStringLiteral("made"), made.toString(Qt::ISODate)},
      {QStringLiteral("user"), user},
      {QStringLiteral("host"), host},
      {QStringLiteral("catalogue"), catalogueFolder},
      {QStringLiteral("tables"), tableList},
      {QStringLiteral("files"), QJsonArray::fromStringList(files)},
      {QStringLiteral("counter"), QJsonObject{{QStringLiteral("table"), counterTable},
                                              {QStringLiteral("field"), counterField},
                                              {QStringLiteral("value"), counter}}},
  };
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool BackupManifest::fromJson(const QByteArray& text, BackupManifest* manifest, QString* error) {
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
  // For broken text, or for JSON whose top level is an array, object() is empty, so it can be
  // called before the error is looked at.
  const QJsonObject root = document.object();
  if (parse.error != QJsonParseError::NoError || !root.value(QStringLiteral("tables")).isArray()) {
    *error = QStringLiteral("%1 is not a backup manifest").arg(kFileName);
    return false;
  }
  // Filled apart from the caller's manifest, which stays untouched when false is returned.
  BackupManifest result;
  result.made = QDateTime::fromString(root.value(QStringLiteral("made")).toString(), Qt::ISODate);
  result.user = root.value(QStringLiteral("user")).toString();
  result.host = root.value(QStringLiteral("host")).toString();
  result.catalogueFolder = root.value(QStringLiteral("catalogue")).toString();
  // A missing or non-numeric count becomes -1, which no real table can match. Numbers pass through
  // double, exact up to 2^53.
  for (const QJsonValue& value : root.value(QStringLiteral("tables")).toArray()) {
    const QJsonObject table = value.toObject();
    result.tables.append(
        {table.value(QStringLiteral("file")).toString(), qint64(table.value(QStringLiteral("records")).toDouble(-1))});
  }
  for (const QJsonValue& value : root.value(QStringLiteral("files")).toArray()) result.files << value.toString();
  const QJsonObject counter = root.value(QStringLiteral("counter")).toObject();
  result.counterTable = counter.value(QStringLiteral("table")).toString();
  result.counterField = counter.value(QStringLiteral("field")).toString();
  result.counter = qint64(counter.value(QStringLiteral("value")).toDouble());
  *manifest = result;
  return true;
}

}  // namespace host
