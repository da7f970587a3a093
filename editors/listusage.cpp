/*
 * Counts the documents that hold a list value and decides from that whether a delete goes ahead at
 * once or is put to the user. confirmListDelete takes the value from the row and hands it to
 * countDocumentsUsing. A count of zero passes without a question; a failed count still asks, with
 * the reason in the text.
 */
#include "editors/listusage.h"

#include <QSet>

#include "host/criteria/criterion.h"
#include "host/messages/messages.h"
#include "host/tables/tcursor.h"

namespace editors {

bool countDocumentsUsing(const ListUsage& usage, const QString& value, qint64* count, QString* reason) {
  host::tCursor cursor;
  // Quoting keeps a value such as "A, B" one literal; bare, it would be read as two conditions.
  if (!cursor.open(usage.table) || !cursor.setGenFilter({{usage.field, host::qbe::quoteLiteral(value)}})) {
    *reason = cursor.errorText();
    return false;
  }
  // A detail table may list a document more than once; documents are counted once.
  QSet<qint64> documents;
  const bool ok = cursor.scan([&] {
    documents.insert(cursor.fieldValue(QStringLiteral("ID")).toLongLong());
    return true;
  });
  if (!ok) {
    *reason = cursor.errorText();
    return false;
  }
  *count = documents.size();
  return true;
}

bool confirmListDelete(const ListUsage& usage, const QVariantMap& row) {
  QString value;
  for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
    if (it.key().compare(usage.listField, Qt::CaseInsensitive) == 0) value = it.value().toString();
  }
  // A blank value, or a row without the list field, goes without a question.
  if (value.isEmpty()) return true;
  qint64 count = 0;
  QString reason;
  QString text;
  if (!countDocumentsUsing(usage, value, &count, &reason)) {
    text = QStringLiteral("Could not count the documents that use \"%1\":\n%2\n").arg(value, reason);
  } else if (count == 0) {
    return true;
  } else {
    text = count == 1 ? QStringLiteral("1 document uses \"%1\".\n").arg(value)
                      : QStringLiteral("%1 documents use \"%2\".\n").arg(count).arg(value);
  }
  text +=
      QStringLiteral("Delete it from the list all the same?\n(The documents keep it; searches no longer offer it.)");
  const QString keep = QStringLiteral("Keep");
  const QString remove = QStringLiteral("Delete");
  return host::ask(QStringLiteral("ATTENTION"), text, {remove, keep}, keep) == remove;
}

}  // namespace editors
