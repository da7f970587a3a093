#pragma once
// The transfer tests' fixture: a catalogue made by `quennet init` in a temporary
// folder, the session pointed at it, documents written through the table API, and
// files read back by Python's csv module, openpyxl or zipfile (readback.py).

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <ostream>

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

class TransferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // A new catalogue in the temporary folder (`quennet init`); the session's working
  // folder is pointed at it. The private folder stays the fixture's one.
  QString makeCatalogue(const QString& name);
  void useCatalogue(const QString& folder);
  void addDocuments(const QList<Document>& documents);
  // Documents 1..count, a title each, written in one transaction.
  void addNumberedDocuments(qint64 count);
  QString path(const QString& name) const { return root_.filePath(name); }
  QString privDir() const { return root_.filePath(QStringLiteral("private")); }

  QTemporaryDir root_;
  QString catalogue_;  // the one SetUp made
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
