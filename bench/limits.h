#pragma once
// The engine's own limit for each search mix: one hand-written SQL statement on the
// same SQLite table files that computes the same set of document IDs and writes
// them into a table.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace bench {

struct SearchMix {
  QString name;
  QString title;      // DocumentTitle, "" for none
  int startYear = 0;  // StartYear/EndYear as typed; 0 for none
  int endYear = 0;
  QStringList manufacturers;  // Manuf1, Manuf2, ...
  QString keyword;            // KeyWord1
  QString name_;              // DocName1
};

QList<SearchMix> searchMixes();

// Runs the mix as one statement over the catalogue in directory that writes its IDs
// into a table (CREATE TABLE ... AS SELECT ID ...) of a scratch file in
// answerFolder, as the search writes its hit table.
void runLimit(const QString& directory, const SearchMix& mix, const QString& answerFolder);
// The IDs the last runLimit wrote, sorted (read outside the timing).
QList<qint64> limitIds(const QString& answerFolder);

}  // namespace bench
