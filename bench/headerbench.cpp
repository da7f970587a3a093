// quennet_header_bench: the time to match an import file's header to the catalogue's
// fields, for headers of 10 000, 160 000 and 1 000 000 columns (an import refuses
// more than ColumnMap::kMostColumns before matching; the matching itself must stay
// linear in the width). Two shapes: every column unknown (the refusal that names the
// first and counts the rest), and every column left out by a mapping file line.
// Target: 1 000 000 columns in at most 5 s, and no more than 400 times the time of
// 10 000 (linear, with slack for the caches a large hash misses; the quadratic
// matching took 342 s, 4 300 times). Usage: quennet_header_bench [COLUMNS...]
// (default 10000 160000 1000000; the first is the base of the ratio).

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/transferlayout.h"
#include "bench/timing.h"
#include "host/transfer/columnmap.h"

namespace {

constexpr int kMillion = 1000000;
constexpr double kMillionTarget = 5.0;
constexpr double kGrowthTarget = 400.0;

host::TableStructure mainStructure() {
  host::TableStructure structure;
  for (const char* name : {"ID", "ItemType", "DateMon", "DateDay", "DateYear", "Title", "Author", "Recipient",
                           "CaseNum", "Summary", "Location", "BatesBegin", "BatesEnd", "Pages", "Source", "Notes"})
    structure.fields.append({QLatin1String(name), host::FieldType::Alpha, 80});
  return structure;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTextStream out(stdout);
  QList<int> widths;
  for (const QString& argument : application.arguments().mid(1)) widths << argument.toInt();
  if (widths.isEmpty()) widths = {10000, 160000, kMillion};
  const host::TableStructure main = mainStructure();
  const host::CatalogueLayout layout = catalogueLayout();
  QTemporaryDir scratch;
  bool met = true;
  out << "| header | columns | median ms | ratio to the first | note |\n|---|---|---|---|---|\n";
  for (const bool mapped : {false, true}) {
    double first = 0;
    for (const int columns : widths) {
      QStringList header;
      header.reserve(columns);
      for (int i = 0; i < columns; ++i) header << QStringLiteral("Extra Column %1").arg(i);
      host::ColumnMap map;
      host::Status status;
      if (mapped) {
        const QString file = scratch.filePath(QStringLiteral("map-%1.txt").arg(columns));
        QFile mapping(file);
        mapping.open(QIODevice::WriteOnly);
        for (const QString& column : header) mapping.write((column + QStringLiteral(" = -\n")).toUtf8());
        mapping.close();
        if (!map.readMappingFile(file, &status)) {
          out << "mapping file: " << status.message() << '\n';
          return 1;
        }
      }
      bool matched = false;
      const bench::Sample sample = bench::measure(QStringLiteral("match"), 3, [&] {
        host::ColumnMap run = map;
        host::Status result;
        matched = run.match(header, main, layout, &result);
      });
      if (matched != mapped) {
        out << "the match of " << columns << " columns came out " << (matched ? "matched" : "refused") << '\n';
        return 1;
      }
      if (columns == widths.first()) first = sample.median();
      const double ratio = first > 0 ? sample.median() / first : 0;
      QString note;
      if (columns == kMillion) {
        const bool ok = sample.median() <= kMillionTarget && ratio <= kGrowthTarget;
        met = met && ok;
        note = ok ? QStringLiteral("within target") : QStringLiteral("OVER TARGET");
      }
      out << "| " << (mapped ? "mapped to -" : "unknown") << " | " << columns << " | "
          << QString::number(sample.median() * 1000, 'f', 1) << " | " << QString::number(ratio, 'f', 1) << " | " << note
          << " |\n";
      out.flush();
    }
  }
  return met ? 0 : 1;
}
