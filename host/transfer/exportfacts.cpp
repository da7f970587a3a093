#include "host/transfer/exportfacts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "host/session.h"
#include "host/store/lockholder.h"
#include "host/tables/storechoice.h"
#include "host/transfer/lastsearch.h"

namespace host {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A folder may be named in more than one way; a catalogue on a server has one name.
bool sameCatalogue(const QString& a, const QString& b) {
  if (sessionOnServer()) return a == b;
  const QString canonical = QFileInfo(a).canonicalFilePath();
  // canonicalFilePath() is empty for a path that does not exist; without the first test, two
  // missing folders would count as the same catalogue.
  return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QList<ExportFact> exportFacts(bool fromSearch, qint64 count, const QString& query) {
  const QString catalogue = sessionCatalogue();
  QList<ExportFact> facts;
  facts.append({QStringLiteral("Documents"), QString::number(count)});
  facts.append({QStringLiteral("Exported"), QDateTime::currentDateTime().toString(kTimeFormat)});
  facts.append({QStringLiteral("User"), LockHolder::self().user});
  facts.append(
      {sessionOnServer() ? QStringLiteral("Catalogue on a server") : QStringLiteral("Catalogue folder"), catalogue});
  if (!fromSearch) {
    facts.append({QStringLiteral("View"), QStringLiteral("The whole catalogue")});
    return facts;
  }
  facts.append({QStringLiteral("View"), QStringLiteral("The documents found by the last search")});
  LastSearch search = LastSearch::now(query, count);
  // A record from another catalogue says nothing about these hits.
  if (query.isEmpty() && (!LastSearch::load(&search) || !sameCatalogue(search.catalogueFolder, catalogue))) {
    facts.append({QStringLiteral("Criteria typed in FINDER"), QStringLiteral("not recorded")});
    return facts;
  }
  facts.append({QStringLiteral("Searched"), search.time.toString(kTimeFormat)});
  facts.append({QStringLiteral("Searched by"), search.user});
  facts.append({QStringLiteral("Found by the search"), QString::number(search.found)});
  if (search.found != count) {
    facts.append({QStringLiteral("Note"),
                  QStringLiteral("The view holds %1 documents and the search found %2: the view changed after the "
                                 "search (New Item, or a later search that found nothing)")
                      .arg(count)
                      .arg(search.found)});
  }
  if (!search.query.isEmpty()) {
    facts.append({QStringLiteral("Query typed in Find Anywhere"), search.query});
    return facts;
  }
  facts.append({QStringLiteral("Criteria typed in FINDER"),
                search.criteria.isEmpty() ? QStringLiteral("none (every document)") : QString()});
  for (const auto& [field, text] : search.criteria) facts.append({field, text, true});
  return facts;
}

QString exportFactsText(const QList<ExportFact>& facts) {
  QString text;
  for (const ExportFact& fact : facts) {
    if (fact.criterion) text += QStringLiteral("  ");
    text += fact.label + QLatin1Char(':');
    // A heading without a value ends at its colon, with no blank after it.
    if (!fact.value.isEmpty()) text += QLatin1Char(' ') + fact.value;
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace host
