#include "host/transfer/importreport.h"

namespace host {

bool ImportReport::hasUnknownValues() const {
  for (const UnknownValues& unknownValues : unknown) {
    if (!unknownValues.values.isEmpty()) return true;
  }
  return false;
}

QString ImportReport::problemText(const RefusedRow& row, const RowProblem& problem) const {
  if (problem.column <= 0) return QStringLiteral("line %1: %2").arg(row.line).arg(problem.reason);
  return QStringLiteral("line %1, column %2 (%3): %4")
      .arg(row.line)
      .arg(problem.column)
      .arg(header.value(problem.column - 1), problem.reason);
}

QString ImportReport::text() const {
  QStringList lines;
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
  lines << QStringLiteral("%1 rows read, %2 refused, %3 good.").arg(rowsRead).arg(refused.size()).arg(toImport);
  const QString numbers = numbered == 0 ? QString()
                                        : QStringLiteral(" %1 rows without an ID %2 the numbers %3 to %4.")
                                              .arg(numbered)
                                              .arg(written ? QStringLiteral("took") : QStringLiteral("would take"))
                                              .arg(firstNumber)
                                              .arg(firstNumber + numbered - 1);
  if (written) {
    lines << QStringLiteral("Imported %1 documents.%2 The counter now holds %3.")
                 .arg(toImport)
                 .arg(numbers)
                 .arg(counterAfter);
  } else if (!failure.isEmpty()) {
    lines << failure << QStringLiteral("Nothing was imported; the catalogue is as it was.");
  } else if (dryRun && !refused.isEmpty() && !skipBad) {
    lines << QStringLiteral(
                 "Dry run: nothing was written. An import would refuse the file for its %1 refused rows; "
                 "importing only the good rows (--skip-bad) would add %2 documents.")
                 .arg(refused.size())
                 .arg(toImport);
  } else if (dryRun) {
    lines << QStringLiteral(
                 "Dry run: nothing was written. An import would add %1 documents.%2 The counter would "
                 "then hold %3.")
                 .arg(toImport)
                 .arg(numbers)
                 .arg(counterAfter);
  } else if (!refused.isEmpty()) {
    lines << QStringLiteral(
                 "Nothing was imported: %1 rows were refused. Mend them, or import only the good rows "
                 "(--skip-bad).")
                 .arg(refused.size());
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace host
