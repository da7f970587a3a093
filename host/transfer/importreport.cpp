#include "host/transfer/importreport.h"

namespace host {

namespace {

// "1 row", "2 rows".
QString count(qint64 n, const char* thing) {
  // Forms the plural by adding "s", so it suits only words that take one; 0 gives "0 rows".
  return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

// The list has an entry for each lookup that was checked, even when nothing was missing from it,
// so its size alone does not answer the question.
bool ImportReport::hasUnknownValues() const {
  for (const UnknownValues& unknownValues : unknown) {
    if (!unknownValues.values.isEmpty()) return true;
  }
  return false;
}

QString ImportReport::problemText(const RefusedRow& row, const RowProblem& problem) const {
  if (problem.column <= 0) return QStringLiteral("row %1: %2").arg(row.line).arg(problem.reason);
  return QStringLiteral("row %1, column %2 (%3): %4")
      .arg(row.line)
      .arg(problem.column)
      .arg(header.value(problem.column - 1), problem.reason);
}

QString ImportReport::text() const {
  QStringList lines = notes;
  if (!fileError.isEmpty()) {
    lines << fileError << QStringLiteral("Nothing was imported.");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  }
  for (const RefusedRow& row : refused) {
    for (const RowProblem& problem : row.problems) lines << problemText(row, problem);
  }
  if (hasUnknownValues()) {
    lines << (listsExtended ? QStringLiteral("Added to the lookup lists:")
                            : QStringLiteral("Not in the lookup lists (they can be added to them):"));
    for (const UnknownValues& unknownValues : unknown) {
      if (unknownValues.values.isEmpty()) continue;
      lines << QStringLiteral("  %1 (%2): %3")
                   .arg(unknownValues.list, unknownValues.table, unknownValues.values.join(QStringLiteral(", ")));
    }
  }
  lines
      << QStringLiteral("%1 read, %2 refused, %3 good.").arg(count(rowsRead, "row")).arg(refused.size()).arg(toImport);
  const QString numbers = numbered == 0   ? QString()
                          : numbered == 1 ? QStringLiteral(" 1 row without an ID %1 the number %2.")
                                                .arg(written ? QStringLiteral("took") : QStringLiteral("would take"))
                                                .arg(firstNumber)
                                          : QStringLiteral(" %1 rows without an ID %2 the numbers %3 to %4.")
                                                .arg(numbered)
                                                .arg(written ? QStringLiteral("took") : QStringLiteral("would take"))
                                                .arg(firstNumber)
                                                .arg(firstNumber + numbered - 1);
  const QString documents = count(toImport, "document");
  if (written) {
    lines << QStringLiteral("Imported %1.%2 The counter now holds %3.").arg(documents, numbers).arg(counterAfter);
    if (!indexNote.isEmpty()) lines << indexNote;
  } else if (!failure.isEmpty()) {
    lines << failure << QStringLiteral("Nothing was imported; the catalogue is as it was.");
  } else if (dryRun && !refused.isEmpty() && !skipBad) {
    lines << QStringLiteral(
                 "Dry run: nothing was written. An import would refuse the file for its %1; importing only the "
                 "good rows (%2) would add %3.")
                 .arg(count(refused.size(), "refused row"), skipBadWords, documents);
  } else if (dryRun) {
    lines << QStringLiteral("Dry run: nothing was written. An import would add %1.%2 The counter would then hold %3.")
                 .arg(documents, numbers)
                 .arg(counterAfter);
  } else if (!refused.isEmpty()) {
    lines << QStringLiteral("Nothing was imported: %1 refused. Mend them, or import only the good rows (%2).")
                 .arg(refused.size() == 1 ? QStringLiteral("1 row was")
                                          : QStringLiteral("%1 rows were").arg(refused.size()),
                      skipBadWords);
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace host
