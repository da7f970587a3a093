#pragma once
// LastSearch: what the user's last search was, kept so that an export of its hits
// can say what produced them. The search form records it after each run: the
// criteria as typed (each field that was not blank, by the field's name, in the
// form's order), when it ran, who ran it, in which catalogue (its folder, or on a
// server its target and schema: host/tables/storechoice.h), and how many
// documents it found. It is kept in the private folder ("LastSearch.ini"), beside
// the hit table it describes, so a later process (`quennet export --ids-from-hits`)
// reads it too. The search's own tables are not touched. A Find Anywhere query is
// recorded the same way, as its text in place of the criteria.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace host {

struct LastSearch {
  QList<QPair<QString, QString>> criteria;  // field name, text typed
  QString query;                            // the Find Anywhere query; "" for a search by FINDER
  QDateTime time;
  QString user;
  QString catalogueFolder;  // sessionCatalogue() of the search
  qint64 found = 0;

  // Records a search just run in the current session's private folder; time, user
  // and folder are taken from here. False when the file cannot be written (the
  // search itself is not affected).
  static bool save(const QList<QPair<QString, QString>>& criteria, qint64 found);
  // Records a Find Anywhere query just run, as save() does.
  static bool saveQuery(const QString& query, qint64 found);
  // A search run now in this session (time, user and catalogue from here), not saved.
  static LastSearch now(const QString& query, qint64 found);
  // The last search recorded in the private folder; false when none is.
  static bool load(LastSearch* search);
  // Where it is kept.
  static QString filePath();

 private:
  bool write() const;
};

}  // namespace host
