#include "host/transfer/importer.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

#include "host/session.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/transfer/importsource.h"
#include "host/values/textfold.h"

namespace host {

namespace {

// The values a lookup list holds, compared as the search compares them (ignoring
// case), and those a file gives that it does not hold.
class KnownValues {
 public:
  bool load(const LookupList& list, Status* error) {
    tCursor cursor;
    if (!cursor.open(list.table)) {
      *error = cursor.lastError();
      return false;
    }
    const bool read = cursor.scan([&] {
      const QVariant value = cursor.fieldValue(list.field);
      if (!value.isNull()) known_.insert(foldText(value.toString()));
      return true;
    });
    if (!read) *error = cursor.lastError();
    structure_ = cursor.structure();
    field_ = structure_.fieldIndex(list.field);
    upperCase_ = list.upperCase;
    return read;
  }
  // Whether value fits the list's field as the list would keep it: upper-casing can
  // lengthen a text ("ß" becomes "SS").
  Status fits(const QString& value) const {
    if (field_ < 0 || known_.contains(foldText(value))) return Status::ok();
    return structure_.checkValue(field_, upperCase_ ? value.toUpper() : value);
  }
  void note(const QString& value, UnknownValues* unknown) {
    if (value.isEmpty()) return;
    const QString folded = foldText(value);
    if (known_.contains(folded)) return;
    known_.insert(folded);
    unknown->values << value;
  }

 private:
  QSet<QString> known_;
  TableStructure structure_;
  int field_ = -1;
  bool upperCase_ = false;
};

}  // namespace

// One import: its tables, the two readings, and the writing.
class Importer::Run {
 public:
  Run(const CatalogueLayout& layout, const Options& options, ImportReport* report)
      : layout_(layout), options_(options), report_(*report) {}

  bool go(const QString& path);

 private:
  bool prepare(const QString& path);
  bool check();
  bool write();
  bool writeRows(StoreTableWriter& main, std::vector<std::unique_ptr<StoreTableWriter>>& details);
  bool progress(qint64 done);
  // Returns false so that a caller can record the reason and leave in one return statement.
  bool failWriting(const QString& reason) {
    report_.failure = reason;
    return false;
  }
  void planNumbers(qint64 counter, qint64 highestInCatalogue);

  const CatalogueLayout& layout_;
  const Options& options_;
  ImportReport& report_;
  ImportSource source_;
  TableStructure main_;
  QList<TableStructure> details_;
  std::unique_ptr<ImportRowChecker> checker_;
  int idColumn_ = 0;
  QSet<qint64> refusedRows_;
  // Highest ID among the good rows that bring their own; 0 when none does. New numbers must start
  // above it.
  qint64 highestExplicit_ = 0;
  qint64 nextNumber_ = 0;
  qint64 total_ = 0;
  bool cancelled_ = false;
};

// False once the user has cancelled. The answer is kept, so the callback is not asked again after
// it has said no, and go() can tell a cancel from a fault. Without a callback the run simply goes
// on.
bool Importer::Run::progress(qint64 done) {
  if (!options_.progress || cancelled_) return !cancelled_;
  cancelled_ = !options_.progress(done, total_);
  return !cancelled_;
}

bool Importer::Run::prepare(const QString& path) {
  Status status;
  Table main(layout_.mainTable);
  if (!main.structure(&main_)) {
    report_.fileError = QStringLiteral("Cannot read the catalogue: %1").arg(main.lastError().message());
    return false;
  }
  for (const DetailColumn& detail : layout_.details) {
    Table table(detail.table);
    TableStructure structure;
    if (!table.structure(&structure)) {
      report_.fileError = QStringLiteral("Cannot read the catalogue: %1").arg(table.lastError().message());
      return false;
    }
    details_ << structure;
  }
  ColumnMap columns;
  if (!options_.mapFile.isEmpty() && !columns.readMappingFile(options_.mapFile, &status)) {
    report_.fileError = status.message();
    return false;
  }
  if (!source_.open(path, options_.source)) {
    report_.fileError = source_.error();
    return false;
  }
  report_.notes = source_.notes();
  if (source_.readsLoadFile()) columns.leaveOut({QStringLiteral("BEGDOC"), QStringLiteral("ENDDOC")});
  total_ = 2 * std::max<qint64>(1, source_.size());
  qint64 row = 0;
  if (!source_.next(&report_.header, &row)) {
    report_.fileError = source_.atEnd() ? QStringLiteral("%1 is empty: the first row must name the columns").arg(path)
                                        : source_.error();
    return false;
  }
  if (report_.header.size() > ColumnMap::kMostColumns) {
    report_.fileError = QStringLiteral(
                            "The first row of %1 has %2 columns; an import takes at most %3, as many as a "
                            "spreadsheet holds: is the first row the names of the columns?")
                            .arg(path)
                            .arg(report_.header.size())
                            .arg(ColumnMap::kMostColumns);
    return false;
  }
  if (!columns.match(report_.header, main_, layout_, &status, options_.words.mapFile)) {
    report_.fileError = status.message();
    return false;
  }
  idColumn_ = columns.columnOfField(0) + 1;
  checker_ = std::make_unique<ImportRowChecker>(main_, details_, layout_, columns);
  checker_->setDateOrder(options_.dateOrder, options_.words.dateOrder);
  if (source_.readsLoadFile()) checker_->keepApostrophes();
  for (int d = 0; d < layout_.details.size(); ++d) {
    const LookupList& list = layout_.details[d].lookup;
    if (!list.isSet() || list.nameField.isEmpty()) continue;
    QHash<QString, QString> codes;
    tCursor cursor;
    const bool read = cursor.open(list.table) && cursor.scan([&] {
      const QString name = cursor.fieldValue(list.nameField).toString().trimmed();
      if (!name.isEmpty()) codes.insert(name.toCaseFolded(), cursor.fieldValue(list.field).toString());
      return true;
    });
    if (!read) {
      report_.fileError = QStringLiteral("Cannot read the lookup list: %1").arg(cursor.errorText());
      return false;
    }
    checker_->setNamedValues(d, std::move(codes));
  }
  return true;
}

bool Importer::Run::check() {
  std::vector<std::pair<KnownValues, int>> lists;  // a list and the detail column it checks (-1: the main field)
  Status status;
  const int lookupField = main_.fieldIndex(layout_.lookupField);
  auto addList = [&](const QString& name, const LookupList& list, int detail) {
    if (!list.isSet()) return true;
    KnownValues known;
    if (!known.load(list, &status)) {
      report_.fileError = QStringLiteral("Cannot read the lookup list: %1").arg(status.message());
      return false;
    }
    lists.emplace_back(std::move(known), detail);
    report_.unknown.append({name, Session::canonicalTableName(list.table), {}});
    return true;
  };
  if (lookupField >= 0 && !addList(main_.fields[lookupField].name, layout_.lookupFieldList, -1)) return false;
  for (int d = 0; d < layout_.details.size(); ++d) {
    if (!addList(layout_.details[d].header, layout_.details[d].lookup, d)) return false;
  }
  const std::unique_ptr<StoreKeyProbe> keys = currentStore().keyProbe();
  if (!keys->open(layout_.mainTable, main_.fields.first().name, &status)) {
    report_.fileError = QStringLiteral("Cannot read the catalogue: %1").arg(status.message());
    return false;
  }
  keys->beginReading();

  QStringList values;
  qint64 line = 0;
  if (!source_.rewind()) {
    report_.fileError = source_.error();
    return false;
  }
  source_.next(&values, &line);  // the header
  QHash<qint64, qint64> idLines;
  ImportRow row;
  QList<RowProblem> problems;
  while (source_.next(&values, &line)) {
    ++report_.rowsRead;
    checker_->check(values, &row, &problems);
    const QVariant id = row.fields.value(0);
    if (problems.isEmpty() && !id.isNull()) {
      const qint64 key = id.toLongLong();
      if (idLines.contains(key)) {
        problems.append(
            {idColumn_, QStringLiteral("ID %1 is given twice, on row %2 and here").arg(key).arg(idLines[key])});
      } else if (keys->used(key)) {
        // A look-up that failed is the catalogue's failure, not this line's.
        if (!keys->lastError().isOk()) {
          report_.fileError = QStringLiteral("Cannot read the catalogue: %1").arg(keys->lastError().message());
          return false;
        }
        problems.append({idColumn_, QStringLiteral("ID %1 is already used by a document of the catalogue").arg(key)});
      }
    }
    // A value the import would add to a list must fit the list as it keeps it.
    for (size_t i = 0; options_.addToLists && problems.isEmpty() && i < lists.size(); ++i) {
      const int detail = lists[i].second;
      const QStringList offered =
          detail < 0 ? QStringList{row.fields.value(lookupField).toString()} : row.details.value(detail);
      for (const QString& value : offered) {
        const Status fits = lists[i].first.fits(value);
        if (!fits.isOk())
          problems.append({0, QStringLiteral("%1 cannot be added to %2: %3")
                                  .arg(value, report_.unknown[int(i)].table, fits.message())});
      }
    }
    if (!problems.isEmpty()) {
      report_.refused.append({line, problems});
      refusedRows_.insert(line);
    } else {
      // Only values that will be imported are offered to the lists.
      for (int i = 0; i < int(lists.size()); ++i) {
        const int detail = lists[i].second;
        UnknownValues& unknown = report_.unknown[i];
        if (detail < 0) {
          lists[i].first.note(row.fields.value(lookupField).toString(), &unknown);
        } else {
          for (const QString& value : row.details.value(detail)) lists[i].first.note(value, &unknown);
        }
      }
      ++report_.toImport;
      if (id.isNull()) {
        ++report_.numbered;
      } else {
        idLines.insert(id.toLongLong(), line);
        highestExplicit_ = std::max(highestExplicit_, id.toLongLong());
      }
    }
    if (report_.rowsRead % 1000 == 0 && !progress(source_.position())) return false;
  }
  if (!source_.atEnd()) {
    report_.fileError = source_.error();
    return false;
  }
  const qint64 highest = keys->highest();
  if (!keys->lastError().isOk()) {
    report_.fileError = QStringLiteral("Cannot read the catalogue: %1").arg(keys->lastError().message());
    return false;
  }
  planNumbers(0, highest);
  // The counter is set past the highest number after the rows are in: an ID at the
  // top of its range would fail the import then, so it is refused here, where a
  // dry run sees it too.
  Table counterTable(layout_.counterTable);
  TableStructure counter;
  if (!counterTable.structure(&counter)) {
    report_.fileError = QStringLiteral("Cannot read the counter: %1").arg(counterTable.lastError().message());
    return false;
  }
  const Status fits = counter.checkValue(counter.fieldIndex(layout_.counterField), report_.counterAfter);
  if (!fits.isOk()) {
    const qint64 last = report_.counterAfter - 1;
    report_.fileError =
        QStringLiteral("The counter cannot hand out a number after ID %1%2: %3")
            .arg(last)
            .arg(idLines.contains(last) ? QStringLiteral(" (row %1)").arg(idLines[last]) : QString(), fits.message());
    return false;
  }
  return true;
}

// Works out the first number to give and where the counter ends. With a counter of 120, 130 as the
// highest ID in the catalogue, 125 as the highest in the file and 3 rows without an ID, the first
// number is max(120, 131, 126) = 131, the rows take 131 to 133, and the counter becomes 134. The
// counter never goes down: if the only ID given is 50, it stays at 120.
void Importer::Run::planNumbers(qint64 counter, qint64 highestInCatalogue) {
  if (counter == 0) {
    tCursor cursor;
    if (cursor.open(layout_.counterTable)) counter = cursor.fieldValue(layout_.counterField).toLongLong();
  }
  report_.counterBefore = counter;
  nextNumber_ = std::max({counter, highestInCatalogue + 1, highestExplicit_ + 1});
  report_.firstNumber = report_.numbered > 0 ? nextNumber_ : 0;
  const qint64 highest = report_.numbered > 0 ? nextNumber_ + report_.numbered - 1 : highestExplicit_;
  report_.counterAfter = std::max(counter, highest + 1);
}

bool Importer::Run::writeRows(StoreTableWriter& main, std::vector<std::unique_ptr<StoreTableWriter>>& details) {
  QStringList values;
  qint64 line = 0;
  if (!source_.rewind()) return failWriting(source_.error());
  source_.next(&values, &line);  // the header
  ImportRow row;
  QList<RowProblem> problems;
  qint64 number = nextNumber_;
  qint64 rows = 0;
  QVariantList entry;
  while (source_.next(&values, &line)) {
    if (refusedRows_.contains(line)) continue;
    if (!checker_->check(values, &row, &problems))
      return failWriting(QStringLiteral("Row %1 changed while it was imported").arg(line));
    if (row.fields[0].isNull()) row.fields[0] = number++;
    if (!main.insert(row.fields)) {
      return failWriting(main.lastError().code() == StatusCode::KeyViolation
                             ? QStringLiteral("Row %1: ID %2 was taken by a document added meanwhile")
                                   .arg(line)
                                   .arg(row.fields[0].toLongLong())
                             : main.lastError().message());
    }
    for (size_t d = 0; d < details.size(); ++d) {
      StoreTableWriter& writer = *details[d];
      const int keyField = writer.structure().fieldIndex(main_.fields.first().name);
      const int valueField = writer.structure().fieldIndex(layout_.details[int(d)].field);
      for (const QString& value : row.details[int(d)]) {
        entry = QVariantList(writer.structure().fields.size());
        entry[keyField] = row.fields[0];
        entry[valueField] = value;
        if (!writer.insert(entry)) return failWriting(writer.lastError().message());
      }
    }
    if (++rows % 1000 == 0 && !progress(source_.size() + source_.position()))
      return failWriting(QStringLiteral("The import was cancelled"));
  }
  if (!source_.atEnd()) return failWriting(source_.error());
  return true;
}

// Holds the counter's record lock from before the numbers are planned until the tables are
// committed and the counter is set, so that another holder of that lock cannot hand out the same
// numbers in between.
bool Importer::Run::write() {
  tCursor counter;
  if (!counter.open(layout_.counterTable) || !counter.edit() || !counter.lockRecord())
    return failWriting(QStringLiteral("Cannot take the counter %1: %2")
                           .arg(Session::canonicalTableName(layout_.counterTable), counter.errorText()));
  // Under the lock the counter is what it is; plan the numbers from it.
  Status status;
  const std::unique_ptr<StoreKeyProbe> keys = currentStore().keyProbe();
  if (!keys->open(layout_.mainTable, main_.fields.first().name, &status)) {
    counter.close();
    return failWriting(status.message());
  }
  const qint64 highest = keys->highest();
  if (!keys->lastError().isOk()) {
    counter.close();
    return failWriting(QStringLiteral("Cannot read the catalogue: %1").arg(keys->lastError().message()));
  }
  // Replaces the forecast from check(); the numbers in the report may therefore differ from those
  // of an earlier dry run.
  planNumbers(counter.fieldValue(layout_.counterField).toLongLong(), highest);

  // Every writer in one list, in the order they commit; none commits before all rows are in.
  std::vector<std::unique_ptr<StoreTableWriter>> writers;
  auto openWriter = [&](const QString& table) -> StoreTableWriter* {
    writers.push_back(currentStore().tableWriter());
    return writers.back()->open(table) ? writers.back().get() : nullptr;
  };
  // The common way out after a failure: undoes every writer in the list, drops the change to the
  // counter and closes it. It reaches only what is in writers, so a detail writer not yet moved
  // there has to be rolled back separately.
  auto giveUp = [&](const QString& reason) {
    for (auto& writer : writers) writer->undo();
    counter.cancelRecord();
    counter.close();
    return failWriting(reason);
  };
  StoreTableWriter* main = openWriter(layout_.mainTable);
  if (!main) return giveUp(writers.back()->lastError().message());
  std::vector<std::unique_ptr<StoreTableWriter>> details;
  for (const DetailColumn& detail : layout_.details) {
    details.push_back(currentStore().tableWriter());
    if (!details.back()->open(detail.table)) return giveUp(details.back()->lastError().message());
  }
  if (!writeRows(*main, details)) {
    for (auto& detail : details) detail->rollback();
    return giveUp(report_.failure);
  }
  // Moved only now, because writeRows() finds the detail writers by their place in the layout. The
  // commit order is thus main table, details, lookup lists.
  for (auto& detail : details) writers.push_back(std::move(detail));
  if (options_.addToLists) {
    // Must follow the same order and conditions as the addList() calls in check(), since lists[i]
    // is paired with report_.unknown[i]. If the main lookup and only the second detail have lists,
    // index 1 is the second detail in both.
    const QList<LookupList> lists = [&] {
      QList<LookupList> result;
      if (layout_.lookupFieldList.isSet() && main_.fieldIndex(layout_.lookupField) >= 0)
        result << layout_.lookupFieldList;
      for (const DetailColumn& detail : layout_.details)
        if (detail.lookup.isSet()) result << detail.lookup;
      return result;
    }();
    for (int i = 0; i < lists.size() && i < report_.unknown.size(); ++i) {
      if (report_.unknown[i].values.isEmpty()) continue;
      StoreTableWriter* list = openWriter(lists[i].table);
      if (!list) return giveUp(writers.back()->lastError().message());
      const int field = list->structure().fieldIndex(lists[i].field);
      for (const QString& value : report_.unknown[i].values) {
        QVariantList entry(list->structure().fields.size());
        // Upper case applies to the stored entry only; the report keeps the file's spelling.
        entry[field] = lists[i].upperCase ? value.toUpper() : value;
        if (!list->insert(entry)) return giveUp(list->lastError().message());
      }
    }
  }
  // A commit can still fail after others have succeeded, so giveUp() calls undo() on the committed
  // writers too.
  for (size_t i = 0; i < writers.size(); ++i) {
    if (!writers[i]->commit()) return giveUp(writers[i]->lastError().message());
  }
  // Set after the commits and left alone when nothing changes, as when the IDs given all lie below
  // the counter.
  if (report_.counterAfter != report_.counterBefore &&
      !counter.setFieldValue(layout_.counterField, report_.counterAfter)) {
    return giveUp(counter.errorText());
  }
  if (!counter.unlockRecord()) return giveUp(counter.errorText());
  counter.close();
  report_.written = true;
  report_.listsExtended = options_.addToLists && report_.hasUnknownValues();
  return true;
}

// False without a failure text or fileError means that refused rows stopped the import; the report
// then explains it from its refused list.
bool Importer::Run::go(const QString& path) {
  if (!prepare(path) || !check()) {
    if (cancelled_) report_.failure = QStringLiteral("The import was cancelled");
    return false;
  }
  if (options_.dryRun) return report_.refused.isEmpty() || options_.skipBad;
  if (!report_.refused.isEmpty() && !options_.skipBad) return false;
  // With no row to add, the counter is not locked or moved, and the run still counts as
  // successful. counterAfter is reset because the plan may have put it higher.
  if (report_.toImport == 0 && !(options_.addToLists && report_.hasUnknownValues())) {
    report_.written = true;
    report_.counterAfter = report_.counterBefore;
    return true;
  }
  return write();
}

bool Importer::run(const QString& path, const Options& options) {
  report_ = ImportReport();
  report_.dryRun = options.dryRun;
  report_.skipBad = options.skipBad;
  report_.skipBadWords = options.words.skipBad;
  Run run(layout_, options, &report_);
  if (!run.go(path)) return false;
  // An index in use takes the new documents in now, with the import's progress,
  // so that the next search need not; one never built is built by the first search.
  FullTextSearch index;
  FullTextState state;
  if (report_.written && index.state(&state) && state.kind == FullTextState::Kind::Behind &&
      !index.bringUpToDate(
          [&](qint64 done, qint64 total) { return !options.progress || options.progress(done, total); }))
    report_.indexNote =
        QStringLiteral("The search index takes the new documents in at the next search: %1").arg(index.errorText());
  return true;
}

}  // namespace host
