#include "app/serverinit.h"

#include <algorithm>
#include <functional>

#include "app/demogenerator.h"
#include "host/searches/searchtables.h"
#include "host/store/server/catalogueload.h"
#include "host/store/server/connectiontarget.h"
#include "host/tables/storechoice.h"

namespace {

// An empty string becomes a null QVariant, so a text the demo document lacks goes in as blank and
// not as a string of length zero.
QVariant textOrBlank(const std::string& text) {
  return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
}

// One table's records into the load; false (the load given up) with the reason in it.
bool fill(host::server::CatalogueLoad& load, const QString& table,
          const std::function<bool(host::server::CatalogueLoad&)>& records) {
  qint64 added = 0;
  // && keeps the order and stops at the first false: records are added only once beginRecords has
  // succeeded, and endRecords is called only when every record was taken.
  return load.beginRecords(table) && records(load) && load.endRecords(&added);
}

// Fills a lookup list; seconds, when given, holds each entry's second field (a
// manufacturer's name).
bool fillList(host::server::CatalogueLoad& load, const QString& table, const QStringList& entries,
              const QStringList& seconds = {}) {
  const auto value = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
  return fill(load, table, [&](host::server::CatalogueLoad& into) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
      QVariantList record{value(entries[i])};
      if (!seconds.isEmpty()) record << value(seconds.value(i));
      if (!into.add(record)) return false;
    }
    return true;
  });
}

// The documents go in one table at a time, since one connection copies into one
// table at a time: the main table, then each detail table, every pass making the
// documents again from their numbers (cheaper than holding millions of detail rows).
bool fillDemo(host::server::CatalogueLoad& load, const records::SeedLists& seeds, int count, QTextStream& err) {
  const DemoGenerator generator(seeds.itemTypes, seeds.keywords, seeds.manufacturerCodes);
  DemoDocument d;
  // With 1000 documents the step is 10. Below 100 the division gives 0, and max raises it to 1,
  // since progress takes id modulo step and must not divide by zero.
  const int step = std::max(1, count / 100);
  // Each pass shows how far it is, with the table it fills.
  const auto progress = [&](int id, const QString& table) {
    // The last document is shown even when it is no multiple of the step: with 1005 documents the
    // step is 10, and 1005 follows 1000.
    if (id % step != 0 && id != count) return;
    // The carriage return lets each note overwrite the one before it; the line break comes only
    // after the last pass.
    err << "\rdemo: " << id << " / " << count << " documents (" << table << ")";
    err.flush();
  };
  const bool main = fill(load, records::kMainTable, [&](host::server::CatalogueLoad& into) {
    for (int id = 1; id <= count; ++id) {
      generator.makeDocument(id, &d);
      // The values carry no field names, so their order must be that of the main table's fields.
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
      if (!into.add(record)) return false;
      progress(id, records::kMainTable);
    }
    return true;
  });
  if (!main) return false;
  using Entries = std::vector<std::string> DemoDocument::*;
  // Pointers to members let one loop serve all three tables: d.*entries picks the list that
  // belongs to the table. A document whose list is empty adds no record there.
  const std::pair<QString, Entries> details[] = {{records::kManufacturerTable, &DemoDocument::manufacturers},
                                                 {records::kKeywordTable, &DemoDocument::keywords},
                                                 {records::kNameTable, &DemoDocument::names}};
  for (const auto& [table, entries] : details) {
    const bool filled = fill(load, table, [&](host::server::CatalogueLoad& into) {
      for (int id = 1; id <= count; ++id) {
        generator.makeDocument(id, &d);
        for (const std::string& entry : d.*entries)
          if (!into.add({qint64(d.id), textOrBlank(entry)})) return false;
        progress(id, table);
      }
      return true;
    });
    if (!filled) return false;
  }
  if (count > 0) {
    err << "\n";
    err.flush();
  }
  return true;
}

}  // namespace

int initServerCatalogue(const QString& target, const QString& teamRole, int demoCount, const records::SeedLists& seeds,
                        QTextStream& out, QTextStream& err) {
  host::server::CatalogueLoad load;
  // A server that cannot be reached, or a schema that holds a catalogue, is refused
  // before anything is written.
  if (!load.begin(target, host::serverSchema(), teamRole)) {
    err << "init: " << load.lastError().message() << "; nothing was changed\n";
    return 1;
  }
  bool made = true;
  for (const auto& group : {records::catalogueTables(), records::workTableTemplates()}) {
    for (const records::TableDefinition& table : group)
      made = made && load.createTable(table.fileName, table.structure);
  }
  made = made && load.createTable(host::kSearchLogTable, host::searchLogStructure()) &&
         load.createTable(host::kSavedSearchTable, host::savedSearchStructure());
  made = made &&
         fill(load, records::kCounterTable,
              [&](host::server::CatalogueLoad& into) { return into.add({qint64(demoCount) + 1}); }) &&
         fillList(load, records::kItemTypeList, seeds.itemTypes) &&
         fillList(load, records::kKeywordList, seeds.keywords) &&
         fillList(load, records::kManufacturerList, seeds.manufacturerCodes, seeds.manufacturerNames) &&
         (demoCount == 0 || fillDemo(load, seeds, demoCount, err)) && load.commit();
  if (!made) {
    err << "\ninit: " << load.lastError().message() << "; nothing was left on the server\n";
    return 1;
  }
  out << "Catalogue made on " << host::server::withoutPasswords(target.trimmed());
  if (demoCount > 0) out << " with " << demoCount << " demo documents";
  out << "\n";
  out.flush();
  return 0;
}
