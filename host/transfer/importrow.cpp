#include "host/transfer/importrow.h"

#include "host/transfer/formulaguard.h"
#include "host/transfer/importdate.h"
#include "host/values/entrytext.h"

namespace host {

ImportRowChecker::ImportRowChecker(TableStructure main, QList<TableStructure> details, CatalogueLayout layout,
                                   ColumnMap columns)
    : main_(std::move(main)), details_(std::move(details)), layout_(std::move(layout)), columns_(std::move(columns)) {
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
    const QString text = unguardFormula(values[column]);
    if (target.kind == ColumnTarget::Kind::Field) {
      const bool number = main_.fields[target.index].type != FieldType::Alpha;
      const QVariant value = number ? QVariant(text.trimmed()) : QVariant(text);
      const Status status = main_.checkValue(target.index, value);
      const QString refused = number ? QString() : entryRefusal(target.index, text);
      if (!refused.isEmpty()) {
        problems->append({column + 1, refused});
      } else if (!status.isOk()) {
        problems->append({column + 1, status.message()});
      } else {
        row->fields[target.index] = main_.storedValue(target.index, value);
      }
    } else if (target.kind == ColumnTarget::Kind::Detail) {
      QStringList& entries = row->details[target.index];
      for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString entry = piece.trimmed();
        if (entry.isEmpty()) continue;
        const int field = detailFields_[target.index];
        const Status status = field >= 0 ? details_[target.index].checkValue(field, entry) : Status::ok();
        // A detail value is a list entry: one line, as the list's editor takes it.
        const QString refused = textEntryRefusal(layout_.details[target.index].header, entry, true);
        if (!refused.isEmpty())
          problems->append({column + 1, refused});
        else if (!status.isOk())
          problems->append({column + 1, status.message()});
        entries << entry;
      }
    }
  }
  checkDate(values, row, problems);
  return problems->isEmpty();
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
    const QString text = unguardFormula(values[column]).trimmed();
    if (text.isEmpty()) return;
    DateParts parts;
    QString reason;
    if (!readDateText(text, &parts, &reason)) {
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
