/*
 * Builds the pieces of SQL that are particular to this store, around expressions the caller has
 * already written as SQL. quennet_fold and quennet_match are not SQLite built-ins, so they work
 * only on a connection that has them registered.
 */
#include "host/store/folder/internal/folderdialect.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "host/store/folder/internal/database.h"

namespace host {

const FolderDialect& FolderDialect::instance() {
  static const FolderDialect dialect;
  return dialect;
}

QString FolderDialect::quoteIdentifier(const QString& name) const { return host::quoteIdentifier(name); }

QString FolderDialect::fold(const QString& expression) const {
  return QStringLiteral("quennet_fold(%1)").arg(expression);
}

QString FolderDialect::matchesPattern(const QString& expression) const {
  return QStringLiteral("quennet_match(%1, ?)").arg(expression);
}

QString FolderDialect::numberAsText(const QString& expression) const {
  return QStringLiteral("CAST(%1 AS TEXT)").arg(expression);
}

// One parameter takes the whole list, so the statement's text stays the same for lists of
// different lengths.
QString FolderDialect::inBoundList(const QString& expression) const {
  return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(expression);
}

// The values 3 and 7 become the text [3,7], which json_each turns back into two rows; an empty
// list becomes [] and matches nothing.
QVariant FolderDialect::boundList(const QVariantList& values) const {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact));
}

QString FolderDialect::recordsOf(const QString& schema) const {
  return QStringLiteral("%1.records").arg(host::quoteIdentifier(schema));
}

}  // namespace host
