#include "host/searches/criteriatext.h"

#include <QStringList>

namespace host {

QString criteriaText(const CriteriaPairs& criteria) {
  QStringList parts;
  for (const auto& [field, text] : criteria) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    parts << field + QStringLiteral("=\"") + quoted + QLatin1Char('"');
  }
  return parts.join(QLatin1Char(' '));
}

bool readCriteriaText(const QString& text, CriteriaPairs* criteria, QString* error) {
  criteria->clear();
  qsizetype at = 0;
  const qsizetype size = text.size();
  auto fail = [&](const QString& what) {
    *error = QStringLiteral("%1 at column %2").arg(what).arg(at + 1);
    return false;
  };
  while (at < size) {
    while (at < size && text[at] == QLatin1Char(' ')) ++at;
    if (at == size) break;
    const qsizetype equals = text.indexOf(QStringLiteral("=\""), at);
    if (equals <= at) return fail(QStringLiteral("A field name and =\" expected"));
    const QString field = text.mid(at, equals - at);
    if (field.contains(QLatin1Char(' ')) || field.contains(QLatin1Char('"')))
      return fail(QStringLiteral("A field name and =\" expected"));
    at = equals + 2;
    QString value;
    bool closed = false;
    while (at < size) {
      if (text[at] == QLatin1Char('"')) {
        if (at + 1 < size && text[at + 1] == QLatin1Char('"')) {
          value += QLatin1Char('"');
          at += 2;
          continue;
        }
        ++at;
        closed = true;
        break;
      }
      value += text[at++];
    }
    if (!closed) return fail(QStringLiteral("Unbalanced quote"));
    if (at < size && text[at] != QLatin1Char(' ')) return fail(QStringLiteral("A blank expected"));
    criteria->append({field, value});
  }
  return true;
}

}  // namespace host
