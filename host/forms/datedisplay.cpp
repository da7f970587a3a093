#include "host/forms/datedisplay.h"

#include "host/store/recordrules.h"

namespace host {

QString shownFieldText(const FieldSpec& design, const QString& text) {
  if (design.displayFormat == QLatin1String("MonthDay") && text.trimmed() == QLatin1String("0")) return QString();
  return text;
}

QString storedDateNotice(const TableStructure& structure, const QVector<QVariant>& record) {
  if (record.isEmpty()) return QString();
  const Status date = impossibleDate(structure, QVariantList(record.cbegin(), record.cend()));
  if (date.isOk()) return QString();
  return QStringLiteral("The stored date of this record cannot exist (%1); put it right and save").arg(date.message());
}

}  // namespace host
