/*
 * Decides what each column of an imported file fills: a main-table field, a detail column, the
 * single date, or nothing. readMappingFile() loads the user's COLUMN = FIELD lines, and match()
 * combines them with the file's header into targets_, one entry per column in header order.
 * columnOfField() and hasDateColumn() read that list, so they are of use only after match() has
 * returned true.
 */
#include "host/transfer/columnmap.h"

#include <QFile>

namespace host {

namespace {

const QString kDate = QStringLiteral("Date");
const QString kIgnore = QStringLiteral("-");

// A name as it is compared: without blanks, case folded.
QString comparable(const QString& name) {
  // "Item Type", "itemtype" and "ITEM TYPE" thus compare as equal.
  QString result;
  for (const QChar c : name) {
    if (!c.isSpace()) result += c;
  }
  return result.toCaseFolded();
}

// What a name stands for; false when it names nothing.
bool targetOf(const QString& name, const TableStructure& main, const CatalogueLayout& layout, ColumnTarget* target) {
  // The order of the tests settles which meaning wins: "-" first, then main-table fields, then
  // details, and "Date" last. A main table with a field of its own called Date therefore gets that
  // field and not the combined date.
  const QString wanted = comparable(name);
  if (wanted == comparable(kIgnore)) {
    *target = {ColumnTarget::Kind::Ignored, -1};
    return true;
  }
  for (int i = 0; i < main.fields.size(); ++i) {
    if (comparable(main.fields[i].name) == wanted) {
      *target = {ColumnTarget::Kind::Field, i};
      return true;
    }
  }
  for (int i = 0; i < layout.details.size(); ++i) {
    const DetailColumn& detail = layout.details[i];
    // Either name will do, for instance "Manufacturers" or "MfgAbbrev".
    if (comparable(detail.header) == wanted || comparable(detail.field) == wanted) {
      *target = {ColumnTarget::Kind::Detail, i};
      return true;
    }
  }
  if (wanted == comparable(kDate)) {
    *target = {ColumnTarget::Kind::Date, -1};
    return true;
  }
  return false;
}

QString targetName(const ColumnTarget& target, const TableStructure& main, const CatalogueLayout& layout) {
  switch (target.kind) {
    case ColumnTarget::Kind::Field:
      return main.fields[target.index].name;
    case ColumnTarget::Kind::Detail:
      return layout.details[target.index].header;
    case ColumnTarget::Kind::Date:
      return kDate;
    case ColumnTarget::Kind::Ignored:
      break;
  }
  return kIgnore;
}

bool sameTarget(const ColumnTarget& a, const ColumnTarget& b) {
  // Any number of columns may be left out, so two ignored ones do not clash. Two Date columns do,
  // as both carry the index -1.
  return a.kind == b.kind && a.index == b.index && a.kind != ColumnTarget::Kind::Ignored;
}

}  // namespace

bool ColumnMap::readMappingFile(const QString& path, Status* error) {
  // Cleared before opening, so a file that cannot be read does not leave an earlier mapping in
  // force.
  mapping_.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = {StatusCode::NotFound,
              QStringLiteral("Cannot read the mapping file %1: %2").arg(path, file.errorString())};
    return false;
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  // Blank lines and # lines are counted too, so i + 1 in the message is the line number an editor
  // shows.
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i].trimmed();
    // A byte order mark left in the text would become part of the first column's name, or hide a
    // leading #.
    if (line.startsWith(QChar(0xFEFF))) line = line.mid(1).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Splitting at the last "=" lets a column name contain one: "Size = cm = Width" maps the
    // column "Size = cm" to Width. The test below turns away a line without "=" (-1) and one with
    // no column before it (0).
    const qsizetype equals = line.lastIndexOf(QLatin1Char('='));
    if (equals <= 0) {
      *error = {
          StatusCode::Syntax,
          QStringLiteral("Mapping file %1, line %2: write COLUMN = FIELD, not \"%3\"").arg(path).arg(i + 1).arg(line)};
      return false;
    }
    mapping_.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
  }
  return true;
}

bool ColumnMap::match(const QStringList& header, const TableStructure& main, const CatalogueLayout& layout,
                      Status* error) {
  header_ = header;
  targets_.clear();
  // Every mapping line must name a column of the file and a field.
  for (const auto& [column, name] : mapping_) {
    bool found = false;
    for (const QString& h : header) found = found || comparable(h) == comparable(column);
    ColumnTarget target;
    if (!found) {
      *error = {StatusCode::NotFound, QStringLiteral("The mapping file names the column \"%1\", which the file does "
                                                     "not have")
                                          .arg(column)};
      return false;
    }
    if (!targetOf(name, main, layout, &target)) {
      *error = {StatusCode::NotFound,
                QStringLiteral("The mapping file maps \"%1\" to \"%2\", which is no field").arg(column, name)};
      return false;
    }
  }
  QStringList unmatched;
  for (int column = 0; column < header.size(); ++column) {
    ColumnTarget target;
    bool known = false;
    // The mapping goes before the column's own name. The loop does not stop at a hit, so of two
    // lines for the same column the later one counts.
    for (const auto& [mapped, name] : mapping_) {
      if (comparable(mapped) == comparable(header[column])) known = targetOf(name, main, layout, &target);
    }
    if (!known) known = targetOf(header[column], main, layout, &target);
    if (!known) {
      unmatched << QStringLiteral("%1 \"%2\"").arg(column + 1).arg(header[column]);
      // An unknown column still gets an entry, which keeps positions in targets_ equal to column
      // numbers, and the loop goes on so that one message can name all of them: Column 2 "Foo",
      // column 5 "Bar" match no field.
      target = {ColumnTarget::Kind::Ignored, -1};
    }
    // Two columns can meet in one target under different names, such as a detail's header and its
    // field name. Without this test it would be unclear which value goes into the record.
    for (int earlier = 0; earlier < targets_.size(); ++earlier) {
      if (sameTarget(targets_[earlier], target)) {
        *error = {StatusCode::InvalidValue, QStringLiteral("Columns %1 \"%2\" and %3 \"%4\" both fill %5")
                                                .arg(earlier + 1)
                                                .arg(header[earlier])
                                                .arg(column + 1)
                                                .arg(header[column])
                                                .arg(targetName(target, main, layout))};
        return false;
      }
    }
    targets_.append(target);
  }
  if (!unmatched.isEmpty()) {
    *error = {StatusCode::NotFound,
              QStringLiteral("Column %1 %2 no field; name the field in a mapping file (--map), or map it to "
                             "\"-\" to leave it out")
                  .arg(unmatched.join(QStringLiteral(", column ")),
                       unmatched.size() == 1 ? QStringLiteral("matches") : QStringLiteral("match"))};
    return false;
  }
  if (hasDateColumn()) {
    for (const QString& part : {layout.monthField, layout.dayField, layout.yearField}) {
      const int field = main.fieldIndex(part);
      // A date part that the main table does not have gives a negative index and cannot conflict.
      if (field >= 0 && columnOfField(field) >= 0) {
        *error = {StatusCode::InvalidValue,
                  QStringLiteral("The file has a Date column and a %1 column: give the date one way only").arg(part)};
        return false;
      }
    }
  }
  return true;
}

// Returns the first hit, which is the sole one once match() has succeeded, because it refuses two
// columns for one field. -1 means that the file does not fill this field.
int ColumnMap::columnOfField(int field) const {
  for (int column = 0; column < targets_.size(); ++column) {
    if (targets_[column].kind == ColumnTarget::Kind::Field && targets_[column].index == field) return column;
  }
  return -1;
}

bool ColumnMap::hasDateColumn() const {
  for (const ColumnTarget& target : targets_) {
    if (target.kind == ColumnTarget::Kind::Date) return true;
  }
  return false;
}

}  // namespace host
