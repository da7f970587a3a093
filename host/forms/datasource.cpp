#include "host/forms/datasource.h"

#include <QRegularExpression>

#include "host/forms/tableframemodel.h"
#include "host/tables/tablehealth.h"
#include "host/tables/tcursor.h"

namespace host {

bool parseDataSource(const QString& source, QString* table, QString* field) {
  // The field part takes no dot, so the split falls at the last one: "[ITEMTYPE.DB.ItemType]"
  // gives "ITEMTYPE.DB" and "ItemType".
  static const QRegularExpression shape(QStringLiteral("^\\s*\\[\\s*([^\\]]+?)\\.([^.\\]]+?)\\s*\\]\\s*$"));
  const QRegularExpressionMatch match = shape.match(source);
  if (!match.hasMatch()) return false;
  *table = match.captured(1);
  *field = match.captured(2);
  return true;
}

QStringList readColumn(const QString& table, const QString& field, QString* error) {
  return readColumnWithNames(table, field, QString(), nullptr, error);
}

QStringList readColumnWithNames(const QString& table, const QString& field, const QString& nameField,
                                QStringList* names, QString* error) {
  QStringList values;
  if (names) names->clear();
  // A list whose table is missing or damaged stays empty, and says why once.
  TableHealth::checkAndReport(table);
  tCursor cursor;
  if (!cursor.open(table)) {
    if (error) *error = cursor.errorText();
    return values;
  }
  const int index = cursor.structure().fieldIndex(field);
  if (index < 0) {
    if (error) *error = QStringLiteral("%1 has no field %2").arg(table, field);
    return values;
  }
  const int nameIndex = nameField.isEmpty() ? -1 : cursor.structure().fieldIndex(nameField);
  cursor.scan([&] {
    const QString text = displayText(cursor.fieldValue(index + 1));
    if (text.isEmpty()) return true;
    values.append(text);
    if (names) names->append(nameIndex < 0 ? QString() : displayText(cursor.fieldValue(nameIndex + 1)));
    return true;
  });
  cursor.close();
  return values;
}

}  // namespace host
