#include "host/transfer/columnmap.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace host {

namespace {

const QString kDate = QStringLiteral("Date");
const QString kIgnore = QStringLiteral("-");
// The unmatched columns a refusal names one by one; the rest it counts.
constexpr qsizetype kUnmatchedShown = 20;

// A name as it is compared: without blanks, case folded.
QString comparable(const QString& name) {
  // "Item Type", "itemtype" and "ITEM TYPE" thus compare as equal.
  QString result;
  for (const QChar c : name) {
    if (!c.isSpace()) result += c;
  }
  return result.toCaseFolded();
}

// What each name stands for, looked up by its compared form: "-", then the main
// table's fields, the detail columns' headers and fields (and their names columns,
// left out), and "Date"; the first that
// has a name keeps it.
class Targets {
 public:
  Targets(const TableStructure& main, const CatalogueLayout& layout) {
    add(kIgnore, {ColumnTarget::Kind::Ignored, -1});
    for (int i = 0; i < main.fields.size(); ++i) add(main.fields[i].name, {ColumnTarget::Kind::Field, i});
    for (int i = 0; i < layout.details.size(); ++i) {
      add(layout.details[i].header, {ColumnTarget::Kind::Detail, i});
      add(layout.details[i].field, {ColumnTarget::Kind::Detail, i});
      // The names an export writes beside the codes are the list's, not the record's.
      if (!layout.details[i].namesHeader.isEmpty())
        add(layout.details[i].namesHeader, {ColumnTarget::Kind::Ignored, -1});
    }
    add(kDate, {ColumnTarget::Kind::Date, -1});
  }
  // What the name, in its compared form, stands for, taken as it is or with a plural
  // "s" added or taken off ("Manufacturer" is "Manufacturers"); false when it names
  // nothing.
  bool find(const QString& compared, ColumnTarget* target) const {
    auto found = targets_.constFind(compared);
    if (found == targets_.constEnd() && compared.endsWith(QLatin1Char('s')))
      found = targets_.constFind(compared.chopped(1));
    if (found == targets_.constEnd()) found = targets_.constFind(compared + QLatin1Char('s'));
    if (found == targets_.constEnd()) return false;
    *target = *found;
    return true;
  }

 private:
  void add(const QString& name, ColumnTarget target) {
    const QString compared = comparable(name);
    if (!targets_.contains(compared)) targets_.insert(compared, target);
  }

  QHash<QString, ColumnTarget> targets_;
};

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

void ColumnMap::leaveOut(const QStringList& headers) {
  for (const QString& header : headers) leftOut_ << comparable(header);
}

bool ColumnMap::match(const QStringList& header, const TableStructure& main, const CatalogueLayout& layout,
                      Status* error, const QString& mapFileWords) {
  header_ = header;
  targets_.clear();
  // Each name compared once, and looked up by hash: a header of any width is matched
  // in time linear in its width.
  QStringList names;
  names.reserve(header.size());
  QSet<QString> present;
  present.reserve(header.size());
  for (const QString& h : header) {
    names << comparable(h);
    present.insert(names.last());
  }
  // Every mapping line must name a column of the file and a field; the last line for
  // a column says what it fills.
  const Targets targets(main, layout);
  QHash<QString, ColumnTarget> mapped;
  mapped.reserve(mapping_.size());
  for (const auto& [column, name] : mapping_) {
    ColumnTarget target;
    const QString compared = comparable(column);
    if (!present.contains(compared)) {
      *error = {StatusCode::NotFound, QStringLiteral("The mapping file names the column \"%1\", which the file does "
                                                     "not have")
                                          .arg(column)};
      return false;
    }
    if (!targets.find(comparable(name), &target)) {
      *error = {StatusCode::NotFound,
                QStringLiteral("The mapping file maps \"%1\" to \"%2\", which is no field").arg(column, name)};
      return false;
    }
    mapped.insert(compared, target);
  }
  for (const QString& name : std::as_const(leftOut_)) {
    if (!mapped.contains(name)) mapped.insert(name, {ColumnTarget::Kind::Ignored, -1});
  }
  QStringList unmatched;
  qsizetype moreUnmatched = 0;
  QHash<QPair<int, int>, int> filledBy;  // (kind, index) of a target -> the first column that fills it
  targets_.reserve(header.size());
  for (int column = 0; column < header.size(); ++column) {
    ColumnTarget target;
    const auto mapping = mapped.constFind(names[column]);
    const bool known = mapping != mapped.constEnd() ? (target = *mapping, true) : targets.find(names[column], &target);
    if (!known) {
      if (unmatched.size() < kUnmatchedShown)
        unmatched << QStringLiteral("%1 \"%2\"").arg(column + 1).arg(header[column]);
      else
        ++moreUnmatched;
      target = {ColumnTarget::Kind::Ignored, -1};
    }
    if (target.kind != ColumnTarget::Kind::Ignored) {
      const QPair<int, int> filled{int(target.kind), target.index};
      const int earlier = filledBy.value(filled, -1);
      if (earlier >= 0) {
        *error = {StatusCode::InvalidValue, QStringLiteral("Columns %1 \"%2\" and %3 \"%4\" both fill %5")
                                                .arg(earlier + 1)
                                                .arg(header[earlier])
                                                .arg(column + 1)
                                                .arg(header[column])
                                                .arg(targetName(target, main, layout))};
        return false;
      }
      filledBy.insert(filled, column);
    }
    targets_.append(target);
  }
  if (!unmatched.isEmpty()) {
    QString columns = unmatched.join(QStringLiteral(", column "));
    if (moreUnmatched > 0) columns += QStringLiteral(" and %1 more").arg(moreUnmatched);
    *error = {
        StatusCode::NotFound,
        QStringLiteral("Column %1 %2 no field; name the field in %3, or map it to \"-\" to leave it out")
            .arg(columns, unmatched.size() == 1 ? QStringLiteral("matches") : QStringLiteral("match"), mapFileWords)};
    return false;
  }
  if (hasDateColumn()) {
    for (const QString& part : {layout.monthField, layout.dayField, layout.yearField}) {
      const int field = main.fieldIndex(part);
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
