#pragma once
// SearchTermReport: how many documents each of a list of Find Anywhere queries
// finds, as a review team reports its search terms: for each query the documents it
// finds, the unique hits (documents found by this query and by no other line), and
// the number of distinct documents the whole list finds. Every line is parsed before
// any is run, so a line that cannot be parsed leaves no report made from a half.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host {

struct SearchTermReport {
  struct Line {
    int lineNumber = 0;  // from 1, in the text the queries came from
    QString query;
    qint64 hits = 0;
    qint64 unique = 0;
  };
  QList<Line> lines;
  qint64 total = 0;  // distinct documents found by any line
  QString catalogue;
  QString user;
  QDateTime time;
};

// The queries of a text, one a line; blank lines are left out (they keep the
// numbers of the lines after them).
QList<SearchTermReport::Line> searchTermLines(const QString& text);

// Runs the lines over the session's catalogue. False with the reason in *error: a
// line that does not parse ("Line 3: Unbalanced quote at column 14", Syntax), a text
// without any query, or an index that cannot be read; *report is then untouched.
bool makeSearchTermReport(const QList<SearchTermReport::Line>& lines, SearchTermReport* report, Status* error);

}  // namespace host
