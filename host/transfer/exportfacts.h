#pragma once
// What an export records beside its rows, so that whoever opens the file knows what
// produced them: how many documents, when, by whom, from which catalogue folder, and
// whether they are the whole catalogue or the hits of the last search, with the
// criteria that search was given or the Find Anywhere query it ran (lastsearch.h).
// The XLSX export writes these as its
// "Search" sheet, the CSV export into the file OUT.search.txt.

#include <QList>
#include <QString>

namespace host {

struct ExportFact {
  QString label;
  QString value;
  bool criterion = false;  // one of the criteria typed, listed under "Criteria typed in FINDER"
};

// fromSearch: the rows are the documents a search found (else the whole catalogue):
// the last search recorded, or, when query is given, that Find Anywhere query run
// now by this process (`quennet find`).
QList<ExportFact> exportFacts(bool fromSearch, qint64 count, const QString& query = QString());

// The facts as lines of text, "Label: value", criteria indented under their heading.
QString exportFactsText(const QList<ExportFact>& facts);

}  // namespace host
