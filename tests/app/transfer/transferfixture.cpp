#include "tests/app/transfer/transferfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include "app/initcommand.h"
#include "app/transferlayout.h"
#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/tables/storechoice.h"
#include "host/tables/tcursor.h"
#include "servercatalogue.h"

namespace transfer_testing {

namespace {

QVariant n(qint64 value) { return QVariant::fromValue<qint64>(value); }
QVariant t(const QString& text) { return text; }

// makeCatalogue() appends this and the schema to the connection string, and chooseSchemaOf()
// searches for it, so both must use the same text. The leading blank separates it from the setting
// before.
const QString kSchemaMark = QStringLiteral(" fallback_application_name=");

QString serverTarget() { return qEnvironmentVariable("QUENNET_TEST_SERVER"); }

}  // namespace

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

// Other tests rely on these IDs: with 1, 2 and 7 the highest is 7, so an import of all three
// leaves the counter at 8. The gap also shows that IDs are kept and not renumbered.
QList<Document> awkwardDocuments() {
  const QVariant blank;
  QList<Document> documents;
  // Includes texts starting with =, +, - and @, one that already has an apostrophe before its =,
  // and one whose apostrophe is simply part of the words. Each has to come back from an export
  // unchanged.
  documents.append(
      {{n(1), t("ARTICLE,MEDICAL"), n(3), n(14), n(1993), t("He said \"no\", then left"), t("Line one\nLine two"),
        t("Cour d'appel de Paris \u2014 Chambre 5"), t("=1+2"), t("+44 20 7946"), t("-5 mg"), t("@SUM(A1)"),
        t("'=already guarded"), t("'Tis the season"), t("Gr\u00fc\u00dfe, \u65e5\u672c\u8a9e \u2713"), blank},
       {"DC", "BX"},
       {"LUPUS", "GEL BLEED"},
       {"Zo\u00eb \u00d8deg\u00e5rd", "O'Brien \"Pat\""}});
  // Month and day 0 with a year is how a date known only by its year is stored; the next document
  // has all three null instead.
  documents.append({{n(2), blank, n(0), n(0), n(1990), t("Windows\r\nline break"), blank, blank, blank, blank, blank,
                     blank, blank, blank, blank, blank},
                    {},
                    {},
                    {}});
  // 150 characters is the most a title may have; the import test refuses one of 151.
  documents.append({{n(7), t("PLEADINGS"), blank, blank, blank, t(QString(150, QLatin1Char('x'))), t(" spaces kept "),
                     blank, blank, blank, blank, blank, blank, blank, blank, t("\"quoted\"")},
                    {"MG"},
                    {},
                    {"=cmd|' /C calc'!A0"}});
  return documents;
}

void TransferTest::SetUpTestSuite() {
  // QCoreApplication keeps references to argc and argv for as long as it lives, so they must
  // outlast this function. It is created only if there is none yet, because a process may have
  // just one and the window tests make a QApplication first.
  static int argc = 1;
  static char name[] = "transfer_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

void TransferTest::SetUp() {
  ASSERT_TRUE(root_.isValid());
  host::Session::current().setPrivDir(privDir());
  if (onServerStore()) {
    // The skip returns from SetUp while schemas_ is still empty, so TearDown has nothing to drop.
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    // One user: one private schema for every catalogue of the test.
    const QString prefix = QStringLiteral("tr_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    schemas_ << prefix + QStringLiteral("_priv");
    qputenv("QUENNET_PRIVATE_SCHEMA", schemas_.first().toUtf8());
    qputenv("QUENNET_TEST_SCHEMA_PREFIX", prefix.toUtf8());
    // Forms and report templates are files of the folder the program runs in.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("run"))));
    // Has to come before makeCatalogue(), since useCatalogue() takes the current folder as the
    // session's working folder.
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("run"))));
  }
  catalogue_ = makeCatalogue(QStringLiteral("catalogue"));
}

void TransferTest::TearDown() {
  if (schemas_.isEmpty()) return;
  // The session leaves the server store before the schemas it was using are dropped.
  host::useFolderStore();
  host::testing::ServerCatalogue::drop(schemas_);
}

void chooseSchemaOf(const QString& catalogue) {
  // Everything after the mark is taken as the schema, so the mark has to be the last setting of
  // the string. A string without it leaves QUENNET_SCHEMA as it was.
  const int mark = catalogue.indexOf(kSchemaMark);
  if (mark >= 0) qputenv("QUENNET_SCHEMA", catalogue.mid(mark + kSchemaMark.size()).toUtf8());
}

// One catalogue made by `quennet init` for the whole run; each test's catalogues are
// copies of its files (closed, so a copy of the files is the whole table).
static QString templateCatalogue() {
  static QTemporaryDir folder;
  static bool made = false;
  if (!made) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(runInitCommand({folder.filePath(QStringLiteral("template"))}, outStream, errStream), 0)
        << err.toStdString();
    made = true;
  }
  return folder.filePath(QStringLiteral("template"));
}

QString TransferTest::makeCatalogue(const QString& name) {
  if (onServerStore()) {
    const QString schema = qEnvironmentVariable("QUENNET_TEST_SCHEMA_PREFIX") + QLatin1Char('_') + name.toLower();
    // Noted before the init command runs, so a schema that was only partly made is dropped as
    // well.
    schemas_ << schema;
    const QString catalogue = serverTarget() + kSchemaMark + schema;
    // The init command is given only the connection string, so the schema has to be chosen before
    // it runs.
    chooseSchemaOf(catalogue);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(runInitCommand({catalogue}, outStream, errStream), 0) << err.toStdString();
    useCatalogue(catalogue);
    return catalogue;
  }
  const QString folder = makeFolderCatalogue(name);
  useCatalogue(folder);
  return folder;
}

QString TransferTest::writeFile(const QString& name, const QByteArray& bytes) {
  const QString file = path(name);
  QFile out(file);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
  return file;
}

bool TransferTest::import(const QString& file, const host::Importer::Options& options) {
  host::Importer importer(catalogueLayout());
  const bool ok = importer.run(file, options);
  report_ = importer.report();
  return ok;
}

QString TransferTest::makeFolderCatalogue(const QString& name) {
  const QString folder = root_.filePath(name);
  EXPECT_TRUE(QDir().mkpath(folder));
  const QDir from(templateCatalogue());
  for (const QString& file : from.entryList(QDir::Files))
    EXPECT_TRUE(QFile::copy(from.filePath(file), QDir(folder).filePath(file)));
  return folder;
}

void TransferTest::addNumberedDocuments(qint64 count) {
  if (onServerStore()) {
    std::unique_ptr<host::StoreTableWriter> writer = host::newTableWriter();
    ASSERT_TRUE(writer->open(QStringLiteral("TAVOMAIN.DB"))) << writer->lastError().message().toStdString();
    for (qint64 id = 1; id <= count; ++id) {
      // One value for each of the 16 main-table fields. Index 0 is the ID and index 5 the title;
      // the rest stay null.
      QVariantList values(16);
      values[0] = id;
      values[5] = QStringLiteral("Document %1").arg(id);
      ASSERT_TRUE(writer->insert(values)) << writer->lastError().message().toStdString();
    }
    ASSERT_TRUE(writer->commit()) << writer->lastError().message().toStdString();
    return;
  }
  host::Database db;
  host::Status status;
  // Opens the file in the session's working folder, not in catalogue_, so the rows go to the
  // catalogue used last.
  ASSERT_TRUE(db.open(QDir(host::Session::current().workDir()).filePath(QStringLiteral("TAVOMAIN.DB")),
                      host::Database::Mode::ReadWrite, &status));
  // Without one transaction around the loop, SQLite would commit every insert separately, which is
  // slow for large counts.
  ASSERT_TRUE(db.exec(QStringLiteral("BEGIN"), &status));
  host::Statement insert(db, QStringLiteral("INSERT INTO records(ID, Title) VALUES(?, ?)"));
  for (qint64 id = 1; id <= count; ++id) {
    insert.bind(1, id);
    insert.bind(2, QStringLiteral("Document %1").arg(id));
    insert.step();
    ASSERT_TRUE(insert.done());
    // A statement that has run must be reset before it can take new values for the next row.
    insert.reset();
  }
  ASSERT_TRUE(db.exec(QStringLiteral("COMMIT"), &status));
}

void TransferTest::useCatalogue(const QString& catalogue) {
  if (!host::isServerCatalogue(catalogue)) {
    host::useFolderStore();
    host::Session::current().setWorkDir(catalogue);
    return;
  }
  chooseSchemaOf(catalogue);
  host::Status why;
  EXPECT_TRUE(host::openServerCatalogue(catalogue, &why)) << why.message().toStdString();
  // Tables come from the server here; the working folder serves only for the program's own files.
  host::Session::current().setWorkDir(QDir::currentPath());
}

void TransferTest::addDocuments(const QList<Document>& documents) {
  host::tCursor main;
  ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")) && main.edit());
  for (const Document& document : documents) {
    ASSERT_TRUE(main.insertRecord());
    // Cursor fields are numbered from 1 while the list starts at 0, so fields[0], the ID, goes to
    // field 1.
    for (int i = 0; i < document.fields.size(); ++i)
      ASSERT_TRUE(main.setFieldValue(i + 1, document.fields[i])) << main.errorText().toStdString();
    ASSERT_TRUE(main.updateRecord()) << main.errorText().toStdString();
  }
  main.close();
  // Pairs each detail table with the list of Document that fills it. Every value becomes a record
  // of the document's ID and the value, so an empty list adds no record.
  const struct {
    const char* table;
    QStringList Document::*values;
  } details[] = {{"TAVOMANU.DB", &Document::manufacturers},
                 {"TAVOKEYS.DB", &Document::keywords},
                 {"TAVONAME.DB", &Document::names}};
  for (const auto& detail : details) {
    host::tCursor cursor;
    ASSERT_TRUE(cursor.open(QLatin1String(detail.table)) && cursor.edit());
    for (const Document& document : documents) {
      for (const QString& value : document.*detail.values) {
        ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, document.fields[0]) &&
                    cursor.setFieldValue(2, value) && cursor.updateRecord())
            << cursor.errorText().toStdString();
      }
    }
  }
}

QJsonObject readBack(const QString& mode, const QString& file) {
  QProcess python;
  python.start(QStringLiteral(PYTHON3), {QStringLiteral(READBACK_SCRIPT), mode, file});
  // A reader that cannot start, runs longer than 60 seconds or exits with an error ends here. The
  // failure is not fatal, so the calling test goes on with an empty object.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << "readback.py " << mode.toStdString() << " failed: " << python.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A file that cannot be read gives the same empty bytes as an empty file, so assert that the file
// was written before comparing.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QStringList tableLines(const QString& tableName) {
  QStringList lines;
  host::tCursor cursor;
  if (!cursor.open(tableName)) {
    ADD_FAILURE() << cursor.errorText().toStdString();
    return lines;
  }
  cursor.scan([&] {
    QStringList values;
    // A blank field becomes empty text, so a main record always shows 15 bars for its 16 fields,
    // and null looks the same as an empty string.
    for (int i = 1; i <= cursor.structure().fields.size(); ++i) values << cursor.fieldValue(i).toString();
    lines << values.join(QLatin1Char('|'));
    // Tells the scan to go on to the next record.
    return true;
  });
  return lines;
}

qint64 counterValue() {
  host::tCursor counter;
  counter.open(QStringLiteral("AUTONUM"));
  return counter.fieldValue(QStringLiteral("SequenceNo")).toLongLong();
}

void setCounterValue(qint64 value) {
  host::tCursor counter;
  ASSERT_TRUE(counter.open(QStringLiteral("AUTONUM")) && counter.edit() &&
              counter.setFieldValue(QStringLiteral("SequenceNo"), value) && counter.updateRecord());
}

}  // namespace transfer_testing
