#include "app/serverinit.h"

#include <algorithm>

#include "app/demogenerator.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"

namespace {

QVariant textOrBlank(const std::string& text) {
  return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
}

// One table's records through the store's bulk writer; false with the reason.
class Filling {
 public:
  bool open(const QString& table, host::Status* error) {
    writer_ = host::newTableWriter();
    if (writer_->open(table)) return true;
    *error = writer_->lastError();
    return false;
  }
  bool add(const QVariantList& values, host::Status* error) {
    if (writer_->insert(values)) return true;
    *error = writer_->lastError();
    return false;
  }
  bool commit(host::Status* error) {
    if (writer_->commit()) return true;
    *error = writer_->lastError();
    return false;
  }

 private:
  std::unique_ptr<host::StoreTableWriter> writer_;
};

bool fillList(const QString& table, const QStringList& entries, host::Status* error) {
  Filling filling;
  if (!filling.open(table, error)) return false;
  for (const QString& entry : entries)
    if (!filling.add({entry.isEmpty() ? QVariant() : QVariant(entry)}, error)) return false;
  return filling.commit(error);
}

bool fillDemo(const records::SeedLists& seeds, int count, QTextStream& err, host::Status* error) {
  Filling main, manufacturers, keywords, names;
  if (!main.open(records::kMainTable, error) || !manufacturers.open(records::kManufacturerTable, error) ||
      !keywords.open(records::kKeywordTable, error) || !names.open(records::kNameTable, error))
    return false;
  const DemoGenerator generator(seeds.itemTypes, seeds.keywords, seeds.manufacturerCodes);
  DemoDocument d;
  const int step = std::max(1, count / 100);
  auto details = [&](Filling& filling, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries)
      if (!filling.add({qint64(d.id), textOrBlank(entry)}, error)) return false;
    return true;
  };
  for (int id = 1; id <= count; ++id) {
    generator.makeDocument(id, &d);
    const QVariantList record{qint64(d.id),
                              textOrBlank(d.itemType),
                              qint64(d.month),
                              qint64(d.day),
                              qint64(d.year),
                              textOrBlank(d.title),
                              textOrBlank(d.source),
                              textOrBlank(d.court),
                              textOrBlank(d.caseNum),
                              textOrBlank(d.caseName),
                              textOrBlank(d.pubName),
                              textOrBlank(d.volumeNum),
                              textOrBlank(d.issueNum),
                              textOrBlank(d.seeAlso),
                              textOrBlank(d.summary),
                              textOrBlank(d.xrefs)};
    if (!main.add(record, error) || !details(manufacturers, d.manufacturers) || !details(keywords, d.keywords) ||
        !details(names, d.names))
      return false;
    if (id % step == 0 || id == count) {
      err << "\rdemo: " << id << " / " << count << " documents";
      err.flush();
    }
  }
  if (count > 0) err << "\n";
  return main.commit(error) && manufacturers.commit(error) && keywords.commit(error) && names.commit(error);
}

}  // namespace

int initServerCatalogue(const QString& target, const QString& teamRole, int demoCount, const records::SeedLists& seeds,
                        QTextStream& out, QTextStream& err) {
  host::Status why;
  if (!host::createServerCatalogue(target, teamRole, &why) || !host::openServerCatalogue(target, &why)) {
    err << "init: " << why.message() << "\n";
    return 1;
  }
  for (const auto& group : {records::catalogueTables(), records::workTableTemplates()}) {
    for (const records::TableDefinition& table : group) {
      host::Table made(table.fileName);
      if (!made.create(table.structure)) {
        err << "init: " << made.lastError().message() << "\n";
        return 1;
      }
    }
  }
  Filling counter;
  const bool filled = counter.open(records::kCounterTable, &why) && counter.add({qint64(demoCount) + 1}, &why) &&
                      counter.commit(&why) && fillList(records::kItemTypeList, seeds.itemTypes, &why) &&
                      fillList(records::kKeywordList, seeds.keywords, &why) &&
                      fillList(records::kManufacturerList, seeds.manufacturerCodes, &why) &&
                      (demoCount == 0 || fillDemo(seeds, demoCount, err, &why));
  if (!filled) {
    err << "init: " << why.message() << "\n";
    return 1;
  }
  out << "Catalogue made on " << host::serverCatalogue();
  if (demoCount > 0) out << " with " << demoCount << " demo documents";
  out << "\n";
  out.flush();
  return 0;
}
