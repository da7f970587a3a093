#include "host/transfer/lastsearch.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "host/session.h"
#include "host/store/lockholder.h"
#include "host/tables/storechoice.h"

namespace host {

// Uses the default private folder when the session has none set.
QString LastSearch::filePath() {
  const Session& session = Session::current();
  const QString folder = session.privDir().isEmpty() ? Session::defaultPrivDir() : session.privDir();
  return QDir(folder).filePath(QStringLiteral("LastSearch.ini"));
}

LastSearch LastSearch::now(const QString& query, qint64 found) {
  LastSearch search;
  search.query = query;
  search.time = QDateTime::currentDateTime();
  search.user = LockHolder::self().user;
  search.catalogueFolder = sessionCatalogue();
  search.found = found;
  return search;
}

bool LastSearch::save(const QList<QPair<QString, QString>>& criteria, qint64 found) {
  LastSearch search = now(QString(), found);
  search.criteria = criteria;
  return search.write();
}

bool LastSearch::saveQuery(const QString& query, qint64 found) { return now(query, found).write(); }

bool LastSearch::write() const {
  const QString path = filePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings settings(path, QSettings::IniFormat);
  settings.clear();
  settings.beginGroup(QStringLiteral("search"));
  settings.setValue(QStringLiteral("time"), time.toString(Qt::ISODate));
  settings.setValue(QStringLiteral("user"), user);
  settings.setValue(QStringLiteral("catalogue"), catalogueFolder);
  settings.setValue(QStringLiteral("found"), found);
  if (!query.isEmpty()) settings.setValue(QStringLiteral("query"), query);
  settings.endGroup();
  settings.beginWriteArray(QStringLiteral("criteria"), int(criteria.size()));
  for (int i = 0; i < criteria.size(); ++i) {
    settings.setArrayIndex(i);
    settings.setValue(QStringLiteral("field"), criteria[i].first);
    settings.setValue(QStringLiteral("text"), criteria[i].second);
  }
  settings.endArray();
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool LastSearch::load(LastSearch* search) {
  const QString path = filePath();
  if (!QFile::exists(path)) return false;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return false;
  *search = LastSearch();
  settings.beginGroup(QStringLiteral("search"));
  search->time = QDateTime::fromString(settings.value(QStringLiteral("time")).toString(), Qt::ISODate);
  search->user = settings.value(QStringLiteral("user")).toString();
  search->catalogueFolder = settings.value(QStringLiteral("catalogue")).toString();
  search->found = settings.value(QStringLiteral("found")).toLongLong();
  search->query = settings.value(QStringLiteral("query")).toString();
  settings.endGroup();
  const int count = settings.beginReadArray(QStringLiteral("criteria"));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    search->criteria.append(
        {settings.value(QStringLiteral("field")).toString(), settings.value(QStringLiteral("text")).toString()});
  }
  settings.endArray();
  return search->time.isValid();
}

}  // namespace host
