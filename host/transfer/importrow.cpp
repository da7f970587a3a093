#include "host/transfer/importrow.h"

#include "host/transfer/formulaguard.h"
#include "host/transfer/importdate.h"
#include "host/values/entrytext.h"

namespace host {

ImportRowChecker::ImportRowChecker(TableStructure main, QList<TableStructure> details, CatalogueLayout layout,
                                   ColumnMap columns)
    : main_(std::move(main)), details_(std::move(details)), layout_(std::move(layout)), columns_(std::move(columns)) {
  // -1 marks a detail without a structure or a field to check against; check() then takes its
  // values untested.
  for (int i = 0; i < layout_.details.size(); ++i)
    detailFields_ << (i < details_.size() ? details_[i].fieldIndex(layout_.details[i].field) : -1);
  month_ = main_.fieldIndex(layout_.monthField);
  day_ = main_.fieldIndex(layout_.dayField);
  year_ = main_.fieldIndex(layout_.yearField);
}

bool ImportRowChecker::check(const QStringList& values, ImportRow* row, QList<RowProblem>* problems) const {
  problems->clear();
  row->fields = QVariantList(main_.fields.size());
  row->details = QList<QStringList>(layout_.details.size());
  const QList<ColumnTarget>& targets = columns_.targets();
  if (values.size() != targets.size()) {
    problems->append(
        {0, QStringLiteral("%1 values, but the header has %2 columns").arg(values.size()).arg(targets.size())});
    return false;
  }
  for (int column = 0; column < targets.size(); ++column) {
    const ColumnTarget& target = targets[column];
    const QString text = unguard_ ? unguardFormula(values[column]) : values[column];
    if (target.kind == ColumnTarget::Kind::Field) {
      const bool number = main_.fields[target.index].type != FieldType::Alpha;
      const bool upper = layout_.lookupFieldList.upperCase &&
                         main_.fields[target.index].name.compare(layout_.lookupField, Qt::CaseInsensitive) == 0;
      const QVariant value = number ? QVariant(text.trimmed()) : QVariant(upper ? text.toUpper() : text);
      const Status status = main_.checkValue(target.index, value);
      const QString refused = number ? QString() : entryRefusal(target.index, value.toString());
      if (!refused.isEmpty()) {
        problems->append({column + 1, refused});
      } else if (!status.isOk()) {
        problems->append({column + 1, status.message()});
      } else {
        row->fields[target.index] = main_.storedValue(target.index, value);
      }
    } else if (target.kind == ColumnTarget::Kind::Detail) {
      checkDetail(column, target.index, text, row, problems);
    }
  }
  checkDate(values, row, problems);
  return problems->isEmpty();
}

void ImportRowChecker::checkDetail(int column, int detail, const QString& text, ImportRow* row,
                                   QList<RowProblem>* problems) const {
  const DetailColumn& layout = layout_.details[detail];
  const int field = detailFields_[detail];
  const QHash<QString, QString> named = namedValues_.value(detail);
  // The value as the detail table keeps it, and why it does not fit ("" when it does).
  auto stored = [&](const QString& piece, QString* refusal) {
    QString entry = piece.trimmed();
    entry = named.value(entry.toCaseFolded(), entry);
    if (layout.lookup.upperCase) entry = entry.toUpper();
    const Status status = field >= 0 ? details_[detail].checkValue(field, entry) : Status::ok();
    // A detail value is a list entry: one line, as the list's editor takes it.
    *refusal = textEntryRefusal(layout.header, entry, true);
    if (refusal->isEmpty() && !status.isOk()) *refusal = status.message();
    return entry;
  };
  QStringList& entries = row->details[detail];
  for (const QString& piece : text.split(QLatin1Char(';'))) {
    if (piece.trimmed().isEmpty()) continue;
    QString refusal;
    const QString entry = stored(piece, &refusal);
    if (!refusal.isEmpty() && piece.contains(QLatin1Char(','))) {
      bool eachFits = true;
      for (const QString& part : piece.split(QLatin1Char(','))) {
        QString partRefusal;
        stored(part, &partRefusal);
        eachFits = eachFits && !part.trimmed().isEmpty() && partRefusal.isEmpty();
      }
      if (eachFits) refusal += QStringLiteral("; use ';' between %1").arg(layout.header.toLower());
    }
    if (!refusal.isEmpty()) problems->append({column + 1, refusal});
    entries << entry;
  }
}

QString ImportRowChecker::entryRefusal(int field, const QString& text) const {
  const QString& name = main_.fields[field].name;
  const bool oneLine = name.compare(layout_.lookupField, Qt::CaseInsensitive) == 0 ||
                       layout_.oneLineFields.contains(name, Qt::CaseInsensitive);
  return textEntryRefusal(name, text, oneLine);
}

void ImportRowChecker::checkDate(const QStringList& values, ImportRow* row, QList<RowProblem>* problems) const {
  if (month_ < 0 || day_ < 0 || year_ < 0) return;
  const QList<ColumnTarget>& targets = columns_.targets();
  for (int column = 0; column < targets.size(); ++column) {
    if (targets[column].kind != ColumnTarget::Kind::Date) continue;
    const QString text = (unguard_ ? unguardFormula(values[column]) : values[column]).trimmed();
    if (text.isEmpty()) return;
    DateParts parts;
    QString reason;
    if (!readDateText(text, &parts, &reason, dateOrder_, dateWords_)) {
      problems->append({column + 1, QStringLiteral("Date: ") + reason});
      return;
    }
    row->fields[month_] = qint64(parts.month);
    row->fields[day_] = qint64(parts.day);
    row->fields[year_] = qint64(parts.year);
    return;
  }
  // The three parts as their own columns: checked once each reads as a number.
  const QVariant month = row->fields[month_], day = row->fields[day_], year = row->fields[year_];
  if (month.isNull() && day.isNull() && year.isNull()) return;
  for (int field : {month_, day_, year_}) {
    if (columns_.columnOfField(field) >= 0 && row->fields[field].isNull() &&
        !values[columns_.columnOfField(field)].trimmed().isEmpty())
      return;  // a part that is not a number has been reported already
  }
  const DateParts parts{int(month.toLongLong()), int(day.toLongLong()), int(year.toLongLong())};
  DateParts::Part part = DateParts::Year;
  const QString reason = checkDateParts(parts, &part);
  if (reason.isEmpty()) return;
  const int field = part == DateParts::Month ? month_ : part == DateParts::Day ? day_ : year_;
  problems->append({columns_.columnOfField(field) + 1, main_.fields[field].name + QStringLiteral(": ") + reason});
}

}  // namespace host
