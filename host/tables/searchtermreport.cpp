#include "host/tables/searchtermreport.h"

#include <QHash>

#include "host/fulltext/query.h"
#include "host/store/lockholder.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/storechoice.h"

namespace host {

QList<SearchTermReport::Line> searchTermLines(const QString& text) {
  QList<SearchTermReport::Line> lines;
  const QStringList all = text.split(QLatin1Char('\n'));
  for (int i = 0; i < all.size(); ++i) {
    QString query = all[i];
    if (query.endsWith(QLatin1Char('\r'))) query.chop(1);
    if (query.trimmed().isEmpty()) continue;
    lines.append({i + 1, query.trimmed(), 0, 0});
  }
  return lines;
}

bool makeSearchTermReport(const QList<SearchTermReport::Line>& lines, SearchTermReport* report, Status* error) {
  if (lines.isEmpty()) {
    *error = Status(StatusCode::InvalidValue, QStringLiteral("There is no query to report on: type one a line"));
    return false;
  }
  FullTextSearch search;
  QList<fulltext::Query> queries;
  for (const SearchTermReport::Line& line : lines) {
    fulltext::Query query;
    if (!search.parse(line.query, &query)) {
      *error = Status(StatusCode::Syntax, QStringLiteral("Line %1: %2").arg(line.lineNumber).arg(search.errorText()));
      return false;
    }
    queries.append(query);
  }
  SearchTermReport made;
  made.lines = lines;
  // How many lines found each document: a unique hit is one that only its line found.
  QHash<qint64, int> foundBy;
  QList<QVector<qint64>> found;
  for (const fulltext::Query& query : queries) {
    FullTextHits hits;
    if (!search.run(query, FullTextOrder::Id, -1, &hits)) {
      *error = search.lastError();
      return false;
    }
    for (qint64 id : hits.ids) ++foundBy[id];
    found.append(hits.ids);
  }
  for (int i = 0; i < made.lines.size(); ++i) {
    made.lines[i].hits = found[i].size();
    made.lines[i].unique =
        std::count_if(found[i].cbegin(), found[i].cend(), [&](qint64 id) { return foundBy[id] == 1; });
  }
  made.total = foundBy.size();
  made.catalogue = sessionCatalogue();
  made.user = LockHolder::self().user;
  made.time = QDateTime::currentDateTime();
  *report = made;
  return true;
}

}  // namespace host
