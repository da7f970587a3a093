#pragma once
// Test fixtures for the records module: a real catalogue on disk (every catalogue
// table and work-table template from the catalogue definitions) in a temporary
// working directory, with a private directory holding the user's work tables, and
// helpers to read the form back as a user sees it.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "servercatalogue.h"

namespace host {
class Form;
}

namespace testing_records {

// Fields of document id as the fixtures write them: every text field names the
// field and the ID ("Title 57"), so any field can be told from any other.
QVariantList documentValues(qint32 id);
// The detail entries fixtures give document id; ids divisible by 3 get none.
QStringList manufacturersOf(qint32 id);
QStringList keywordsOf(qint32 id);
QStringList namesOf(qint32 id);

// With QUENNET_TEST_STORE=server the catalogue is made on the test server instead
// (tests/support/servercatalogue.h); workDir() is then the server's connection string
// and the second processes find the catalogue by QUENNET_SCHEMA and
// QUENNET_PRIVATE_SCHEMA in their environment.
bool onServerStore();

class Catalogue {
 public:
  // Makes the working and private directories and points the session at them.
  Catalogue();
  bool isValid() const { return ok_; }
  QString workDir() const;
  QString privDir() const { return priv_.path(); }

  // Writes documents with these IDs (documentValues) and their detail entries.
  void addDocuments(const QList<qint32>& ids);
  // Writes documents 1..count.
  void addNumberedDocuments(qint32 count);
  void setCounter(qint64 sequenceNo);
  qint64 counter();
  void copyReportTemplate();
  // Takes a table away (its file renamed; on the server the table renamed in its
  // schema, so that no name finds it) and brings it back. False when it cannot.
  bool moveTableAway(const QString& tableName);
  bool bringTableBack(const QString& tableName);
  // Makes the table refuse every new record, as a damaged or full disk would: a
  // trigger that fails each insert. False when it cannot.
  bool refuseInserts(const QString& tableName);

 private:
  bool renameTable(const QString& tableName, bool away);

  host::testing::ServerCatalogue server_;  // open only on the server store
  QTemporaryDir work_, priv_;
  QMap<QString, QPair<QString, QString>> awayOnServer_;  // table name -> its schema and name while away
  bool ok_ = false;
};

// Writes value into the field of document id, as another user's post would.
void setField(qint32 id, const QString& field, const QVariant& value);

// Table contents as lists of field values, in record order.
QList<QVariantList> tableRecords(const QString& tableName);
qint64 recordCount(const QString& tableName);

// The values a table frame of the form shows in its first column (the empty row of
// edit mode left out).
QStringList frameValues(host::Form& form, const QString& frameName);
// Pushes the button named (or captioned) name as a user's click would.
bool push(host::Form& form, const QString& name);
qint64 number(host::Form& form, const QString& field);

}  // namespace testing_records
