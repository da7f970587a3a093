#pragma once
// The Find Anywhere queries the bench measures, each with its limit written by hand:
// one FTS5 MATCH statement on the folder's index file and one tsquery statement on
// the server's index table that find the same documents and rank them in the same
// order (ties by ID). The limits are written here, not made by the engines'
// translators, so that a translator's fault shows as a difference of IDs.

#include <QList>
#include <QString>

namespace bench {

struct FindQuery {
  enum class Kind { Words, PhraseOrNear, LeadingWildcard };
  QString name;
  QString text;  // as a user types it
  Kind kind = Kind::Words;
  // Folder: the MATCH text (with every '%1' standing for the words a leading
  // wildcard stands for, read from the index's vocabulary in the same statement:
  // matchTerms), and a filter on rowid (dates) or an order check of a proximity.
  QString match;
  QString matchTerms;   // GLOB over terms(term) whose words fill %1; empty: none
  QString folderWhere;  // "AND ..." on the words table's row, may be empty
  // Server: the tsquery text (or, with tsTerms, a LIKE over the vocabulary whose
  // words, tagged for every field, make the tsquery), and a condition on the row.
  QString tsquery;
  QString tsTerms;
  QString serverWhere;  // "AND ..." on the index table's row f, may be empty
  // Server: what the store ranks by, the query's positive lexemes ORed, when the
  // tsquery is not that already.
  QString tsRank;
  QString folderJoin;  // a table joined to the words table's rows, may be empty
};

const QList<FindQuery>& findQueries();

// The 50 lines of the search term report (each run on its own; the report is their union).
QStringList termReportLines();

// A tsquery that finds word in any index field (each field's tagged lexeme).
QString anyField(const QString& word, const QString& suffix = {});

}  // namespace bench
