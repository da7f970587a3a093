#pragma once
// The transfer tests' fixture: a catalogue made by `quennet init` in a temporary
// folder, the session pointed at it, documents written through the table API, and
// files read back by Python's csv module, openpyxl or zipfile (readback.py).
// With QUENNET_TEST_STORE=server each catalogue is made by `quennet init` on the test
// server instead, in a schema of its own, and opened as the program opens one; the
// program's folder (forms, report templates) is run/ of the temporary folder.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <ostream>

#include "host/transfer/importer.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace transfer_testing {

struct Document {
  QVariantList fields;  // the 16 main-table fields in order; null for blank
  QStringList manufacturers;
  QStringList keywords;
  QStringList names;
};

// Documents whose values are what breaks exports: commas, quotes, line breaks (LF
// and CR LF), non-ASCII text, formula-like text, blank and longest-possible fields.
QList<Document> awkwardDocuments();

// True when the tests run on the test server (QUENNET_TEST_STORE=server).
bool onServerStore();
// On the server the schema is chosen by QUENNET_SCHEMA, not by the connection
// string: each catalogue's string carries its schema as its
// fallback_application_name (which the store's own application_name overrides),
// and this sets QUENNET_SCHEMA to the schema of the catalogue a command names.
void chooseSchemaOf(const QString& catalogue);

class TransferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A new catalogue in the temporary folder (`quennet init`); the session's working
  // folder is pointed at it. The private folder stays the fixture's one. On the
  // server: a catalogue of that name made by `quennet init` on the test server, named
  // by a connection string of its own (see schemaOf) that --workdir takes.
  QString makeCatalogue(const QString& name);
  // A folder catalogue (`quennet init`), also on the server's run; the session is
  // not pointed at it.
  QString makeFolderCatalogue(const QString& name = QStringLiteral("folder"));
  // Points the session at the catalogue (on the server: opens it as the program does).
  void useCatalogue(const QString& catalogue);
  void addDocuments(const QList<Document>& documents);
  // Documents 1..count, a title each, written in one transaction.
  void addNumberedDocuments(qint64 count);
  QString path(const QString& name) const { return root_.filePath(name); }
  // Writes the bytes into a new file of that name in the temporary folder.
  QString writeFile(const QString& name, const QByteArray& bytes);
  // Imports the file into the session's catalogue; report_ keeps what it said.
  bool import(const QString& file, const host::Importer::Options& options = {});
  QString privDir() const { return root_.filePath(QStringLiteral("private")); }

  QTemporaryDir root_;
  QString catalogue_;    // the one SetUp made
  QStringList schemas_;  // on the server: the schemas made, dropped by TearDown
  host::ImportReport report_;
};

// Runs readback.py MODE FILE and returns what it printed (an empty object, and a
// test failure, when the reader fails).
QJsonObject readBack(const QString& mode, const QString& file);
QByteArray fileBytes(const QString& path);

// Every record of a table in record order, each as text ("1|ARTICLE|...").
QStringList tableLines(const QString& tableName);
qint64 counterValue();
void setCounterValue(qint64 value);

}  // namespace transfer_testing
