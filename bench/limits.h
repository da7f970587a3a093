#pragma once
// The engine's own limit for each search mix: one hand-written SQL statement on the
// same SQLite table files that computes the same set of document IDs.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace bench {

struct SearchMix {
  QString name;
  QString title;      // DocumentTitle, "" for none
  int startYear = 0;  // StartYear/EndYear as typed; 0 for none
  int endYear = 0;
  QString manufacturer;  // Manuf1
  QString keyword;       // KeyWord1
  QString name_;         // DocName1
};

QList<SearchMix> searchMixes();

// Runs the mix as one statement over the catalogue in directory; the sorted IDs.
QList<qint64> limitIds(const QString& directory, const SearchMix& mix);

}  // namespace bench
