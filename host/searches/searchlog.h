#pragma once
// SearchLog: the catalogue's record of every search run (SRCHLOG.DB,
// searchtables.h): who ran it on which machine and when, FINDER's criteria or a Find
// Anywhere query, how many documents it found and a digest of their IDs
// (searchdigest.h), so that what was searched and found can be shown later.
//
// Logging never fails a search: record() returns false with the reason in
// lastError() and the caller says it on the status line (recordOrSay does both).
// The table is made on first use when missing; where it cannot be (a read-only
// catalogue, a team member on a server who may not make tables) that is the reason.
// Records get the next sequence number; two users logging at once both get one, the
// second trying the number after.

#include <QList>
#include <QString>

#include "host/searches/searchtables.h"
#include "host/status.h"

namespace host {

struct SearchLogEntry {
  qint64 sequence = 0;
  QString user;
  QString machine;
  QString time;  // UTC, ISO 8601
  SearchKind kind = SearchKind::Criteria;
  QString text;  // the criteria (criteriatext.h) or the query
  qint64 found = 0;
  QString digest;
};

class SearchLog {
 public:
  // Logs one run: the search as text, the IDs it found and the count it showed.
  bool record(SearchKind kind, const QString& text, const QList<qint64>& ids, qint64 count);
  // As record; a failure goes to the status line as failureText() says it.
  bool recordOrSay(SearchKind kind, const QString& text, const QList<qint64>& ids, qint64 count);
  // The newest limit entries (all when limit <= 0), newest first. A catalogue that
  // has no log yet gives none; a log that cannot be read is false with the reason.
  bool entries(qint64 limit, QList<SearchLogEntry>* out);

  Status lastError() const { return error_; }
  // "The search log could not be written: REASON"
  static QString failureText(const Status& error);

 private:
  bool fail(const Status& error);
  Status error_;
};

}  // namespace host
