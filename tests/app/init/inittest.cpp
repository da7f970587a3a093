// `quennet init` run in-process on real folders: the tables it makes (structure, key,
// seeds, counter), its refusals, and the demo catalogue's determinism and values.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/initcommand.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/server/connection.h"

namespace {

// The result of one call of the command; code is -1 until runInitCommand has returned.
struct InitRun {
  int code = -1;
  QString out;
  QString err;
};

// Calls the command's function directly instead of starting the executable. The streams write into
// the strings of the result, so they are flushed before it is returned.
InitRun runInit(const QStringList& arguments) {
  InitRun run;
  QTextStream out(&run.out);
  QTextStream err(&run.err);
  run.code = runInitCommand(arguments, out, err);
  out.flush();
  err.flush();
  return run;
}

// A table file opened as its own reader.
struct TableReader {
  // Stays open as long as the reader lives; records() runs its query on it, ordered by what the
  // structure says.
  host::Database db;
  host::TableStructure structure;

  explicit TableReader(const QString& path) {
    host::Status status;
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed open is recorded
    // here and the reader goes on with whatever structure it has.
    EXPECT_TRUE(db.open(path, host::Database::Mode::ReadOnly, &status)) << status.message().toStdString();
    EXPECT_TRUE(host::TableFile::readStructure(db, &structure, &status)) << status.message().toStdString();
  }

  // Every record in record order, each as a list of values (null for blank).
  QList<QVariantList> records() const {
    QList<QVariantList> result;
    // The order comes from the table's own structure, so two catalogues can be compared record by
    // record and the seed lists element by element.
    host::Statement select(
        db, QStringLiteral("SELECT * FROM records ORDER BY %1").arg(host::TableFile::orderBy(structure)));
    EXPECT_TRUE(select.isValid());
    while (select.step()) {
      QVariantList row;
      for (int i = 0; i < select.columnCount(); ++i) row << select.value(i);
      result << row;
    }
    // The loop stops at the first false from step(), so done() is checked as well, lest a list cut
    // short be taken for the whole table.
    EXPECT_TRUE(select.done());
    return result;
  }

  // "ID I; ItemType A40; ... | unique 1": the structure in one line, to compare with the
  // table definitions written out below.
  QString layout() const {
    QStringList fields;
    for (const host::FieldDef& f : structure.fields) {
      // An Alpha field carries its size, so ItemType with size 40 becomes "ItemType A40". Short
      // becomes S, and what is neither of the two is written I.
      const QString type = f.type == host::FieldType::Alpha   ? QStringLiteral("A%1").arg(f.size)
                           : f.type == host::FieldType::Short ? QStringLiteral("S")
                                                              : QStringLiteral("I");
      fields << f.name + QLatin1Char(' ') + type;
    }
    // With the field count behind it, a table keyed uniquely on its first field ends in "unique
    // 1", and one without a key in "none 0".
    const QString key = structure.keyKind == host::KeyKind::Unique  ? QStringLiteral("unique")
                        : structure.keyKind == host::KeyKind::Index ? QStringLiteral("index")
                                                                    : QStringLiteral("none");
    return fields.join(QStringLiteral("; ")) + QStringLiteral(" | ") + key + QLatin1Char(' ') +
           QString::number(structure.keyFieldCount);
  }
};

// Reads the first field of each record as text, in record order. The list is returned by value, so
// the loop does not depend on the temporary reader.
QStringList firstColumn(const QString& path) {
  QStringList result;
  for (const QVariantList& row : TableReader(path).records()) result << row.value(0).toString();
  return result;
}

const char* const kMainFields =
    "ID I; ItemType A40; DateMon S; DateDay S; DateYear S; Title A150; Source A100; Court A100; CaseNum A25; "
    "CaseName A100; PubName A100; VolumeNum A25; IssueNum A25; SeeAlso A250; Summary A250; Xrefs A100";

const QMap<QString, QString>& expectedLayouts() {
  static const QMap<QString, QString> layouts = {
      {"TAVOMAIN.DB", QString::fromLatin1(kMainFields) + " | unique 1"},
      {"TAVOMANU.DB", "ID I; MfgAbbrev A2 | index 1"},
      {"TAVOKEYS.DB", "ID I; KeyWord A40 | index 1"},
      {"TAVONAME.DB", "ID I; Name A50 | index 1"},
      {"MANULIST.DB", "ManuAbbrev A2; ManuName A45 | unique 1"},
      {"KEYWORDS.DB", "KeyWord A40 | unique 1"},
      {"ITEMTYPE.DB", "ItemType A40 | unique 1"},
      {"AUTONUM.DB", "SequenceNo I | none 0"},
      {"SRCHTEMP.DB", QString::fromLatin1(kMainFields) + " | unique 1"},
      {"SRCHTMP2.DB", "ID I | none 0"},
      {"SRCHHITS.DB", "ID I | index 1"},
      {"SRCHHIT2.DB", "ID I | index 1"},
      {"ONERECRD.DB", QString::fromLatin1(kMainFields) + " | none 0"},
      {"SRCHLOG.DB",
       "SeqNo I; User A64; Machine A64; Time A25; Kind A10; Search A10000; Found I; Digest A64 | unique 1"},
      {"SEARCHES.DB", "Name A80; Owner A64; Kind A10; Search A10000; SavedBy A64; SavedAt A25 | index 1"},
  };
  return layouts;
}

// Compared element by element with the table read in key order, so this list must stay sorted. The
// spacing after a comma is part of the value: the ARTICLE entries have none, the others one space.
const QStringList kItemTypes = {
    "ARTICLE,CORRESPONDENCE",
    "ARTICLE,GENERAL",
    "ARTICLE,MEDICAL",
    "EXPERTS, CORRESPONDENCE",
    "EXPERTS, DEFENSE",
    "EXPERTS, PLAINTIFF",
    "GENERAL INFORMATION",
    "GENERAL INFORMATION, CORRESPONDENCE",
    "LEGAL REFERENCE",
    "LEGAL REFERENCE, CORRESPONDENCE",
    "PLEADINGS",
    "PLEADINGS, CORRESPONDENCE",
    "PLEADINGS, SAMPLE",
    "PRODUCT IDENTIFICATION",
    "PRODUCT IDENTIFICATION, CORRESPONDENCE",
    "SERVICES",
    "SERVICES, CORRESPONDENCE",
    "TRANSCRIPTS, CORRESPONDENCE",
    "TRANSCRIPTS, DEPOSITION",
    "TRANSCRIPTS, HEARING",
    "TRANSCRIPTS, TRIAL",
    "WITNESSES",
    "WITNESSES, CORRESPONDENCE",
};

// Kept in key order like the item types, where a value comes before a longer one that it begins:
// "RUPTURE" stands before "RUPTURE RATE". The demo test also uses the list as the set of allowed
// keywords.
const QStringList kKeywords = {
    "ALOPECIA",
    "ANTIBODY LEVELS",
    "ATYPICAL CONNECTIVE TISSUE DISEASE",
    "ATYPICAL NEUROLOGICAL DISEASE SYNDROME",
    "ATYPICAL RHEUMATIC SYNDROME",
    "BIOCOMPATIBILITY",
    "BIOLOGICAL INTERACTIONS",
    "BREAST FEEDING PROBLEMS",
    "CAPSULAR CONTRACTURE",
    "CHRONIC FATIGUE SYNDROME",
    "CLOSED CAPSULOTOMY",
    "COMPOUND BREAST PROTHESIS",
    "CONNECTIVE-TISSUE DISEASE",
    "DERMATOMYOSITIS",
    "FATIGUE",
    "FIBROMYALGIA",
    "FOREIGN BODY REACTION",
    "FOREIGN BODY TUMORS",
    "GEL BLEED",
    "GRANULOMA",
    "HUMAN ADJUVANT DISEASE",
    "HYPERTROPHIC SCARS",
    "IMMUNOTOXICITY",
    "IMPLANT AGING",
    "INFORMED CONSENT",
    "JOINT PAIN",
    "LEAKAGE",
    "LIPID INFILTRATION",
    "LUPUS",
    "LYMPHADENOPATHY",
    "MAMMOGRAPHY",
    "MIXED CONNECTIVE TISSUE DISEASE",
    "MULTIPLE SCLEROSIS",
    "MUSCLE FATIGUE",
    "MYELOMA",
    "NEUROFIBROMAS",
    "NONSPECIFIC AUTOIMMUNE CONDITION",
    "OPEN CAPSULOTOMY",
    "POLYMYOSITIS",
    "POLYURETHANE BREAST IMPLANTS",
    "PRIMARY SJOGREN'S SYNDROME",
    "RASHES",
    "RHEUMATOID ARTHRITIS",
    "RUPTURE",
    "RUPTURE RATE",
    "SALINE",
    "SCLERODERMA",
    "SILICONE FLUID INJECTIONS",
    "SILICONE FOAM IMPLANT",
    "SILICONE HYPERSENSITIVITY TEST",
    "SWELLING",
    "SYSTEMIC SCLEROSIS",
    "THROMBOSIS",
};

const QStringList kManufacturerCodes = {"BM", "BX", "DC", "MG", "NA"};
const QStringList kManufacturerNames = {"Bristol-Myers Squibb", "Baxter Healthcare", "Dow Corning", "McGhan Medical",
                                        "Natural Y Surgical"};

// GoogleTest makes a new fixture object for each test, so each gets an empty temporary folder that
// is removed with it, and folder names can be used again from test to test.
class InitTest : public testing::Test {
 protected:
  QTemporaryDir temp;
  QString folder(const QString& name) const { return temp.filePath(name); }
};

TEST_F(InitTest, MakesEveryTableWithItsFieldsAndKeyAndTheReportTemplate) {
  // Neither "new" nor "catalogue" exists yet, so init has to make the parent folder as well.
  const InitRun run = runInit({folder("new/catalogue")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QDir dir(folder("new/catalogue"));
  EXPECT_TRUE(run.out.trimmed().endsWith(dir.absolutePath())) << run.out.toStdString();

  QStringList tables = dir.entryList({"*.DB"}, QDir::Files);
  // Comparing sets finds both a missing table and one too many. The iterators belong together
  // because expectedLayouts() returns the same static map at each call.
  EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()),
            QSet<QString>(expectedLayouts().keyBegin(), expectedLayouts().keyEnd()))
      << tables.join(' ').toStdString();
  for (auto it = expectedLayouts().begin(); it != expectedLayouts().end(); ++it) {
    EXPECT_EQ(TableReader(dir.filePath(it.key())).layout(), it.value()) << it.key().toStdString();
  }

  QFile report(dir.filePath("OneRecrd.RDL"));
  // Opening for writing fails on a copy that is read-only, which is how QFile leaves a file copied
  // out of Qt resources.
  ASSERT_TRUE(report.open(QIODevice::ReadWrite)) << "the template is copied and may be edited";
  QFile original(QStringLiteral(QUENNET_SOURCE_DIR "/data/OneRecrd.RDL"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(report.readAll(), original.readAll());
}

TEST_F(InitTest, SeedsTheListsAndStartsTheCounterAtOne) {
  ASSERT_EQ(runInit({folder("c")}).code, 0);
  const QDir dir(folder("c"));
  EXPECT_EQ(firstColumn(dir.filePath("ITEMTYPE.DB")), kItemTypes);
  EXPECT_EQ(firstColumn(dir.filePath("KEYWORDS.DB")), kKeywords);
  const QList<QVariantList> makers = TableReader(dir.filePath("MANULIST.DB")).records();
  ASSERT_EQ(makers.size(), kManufacturerCodes.size());
  for (int i = 0; i < makers.size(); ++i) {
    EXPECT_EQ(makers[i].value(0).toString(), kManufacturerCodes[i]);
    EXPECT_EQ(makers[i].value(1).toString(), kManufacturerNames[i]) << "each manufacturer has its name";
  }
  const QList<QVariantList> counter = TableReader(dir.filePath("AUTONUM.DB")).records();
  ASSERT_EQ(counter.size(), 1);
  EXPECT_EQ(counter[0].value(0).toLongLong(), 1);
  for (const char* empty : {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB", "SRCHTEMP.DB", "SRCHTMP2.DB",
                            "SRCHHITS.DB", "SRCHHIT2.DB", "ONERECRD.DB"}) {
    EXPECT_TRUE(TableReader(dir.filePath(empty)).records().isEmpty()) << empty;
  }
}

TEST_F(InitTest, RefusesAFolderThatHoldsACatalogueAndChangesNothing) {
  ASSERT_EQ(runInit({folder("c"), "--demo", "3"}).code, 0);
  const InitRun again = runInit({folder("c")});
  EXPECT_NE(again.code, 0);
  EXPECT_TRUE(again.err.contains("already holds a catalogue")) << again.err.toStdString();
  // Three demo documents leave the counter at 4. An init that had started over would have set it
  // back to 1, and the document count would have dropped to 0.
  EXPECT_EQ(TableReader(QDir(folder("c")).filePath("AUTONUM.DB")).records().value(0).value(0).toLongLong(), 4);
  EXPECT_EQ(TableReader(QDir(folder("c")).filePath("TAVOMAIN.DB")).records().size(), 3);

  // One table file of a catalogue, in any case, is enough to refuse; the rest of the
  // folder is left as it was.
  ASSERT_TRUE(QDir().mkpath(folder("partial")));
  // The name is in lower case where init writes TAVOKEYS.DB, so on a file system that tells case
  // apart the refusal depends on a comparison that ignores it.
  QFile stray(folder("partial/tavokeys.db"));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  // The content is no table at all, so the file's name must be enough for the refusal.
  stray.write("not mine to replace");
  stray.close();
  const InitRun partial = runInit({folder("partial")});
  EXPECT_NE(partial.code, 0);
  EXPECT_TRUE(partial.err.contains("tavokeys.db")) << partial.err.toStdString();
  // The listing also shows that init did not add tables beside the stray file before it refused.
  EXPECT_EQ(QDir(folder("partial")).entryList(QDir::Files), QStringList{"tavokeys.db"});
}

TEST_F(InitTest, BadArgumentsAreExplainedAndTouchNothing) {
  // "@DIR" stands for a folder whose path is known once the fixture exists. The number 2147483647
  // is the largest signed 32-bit value, and the counter would have to stand one higher after that
  // many documents; the number of twenty nines does not fit 64 bits either.
  struct {
    QStringList arguments;
    const char* reason;
  } cases[] = {
      {{}, "DIR is missing"},
      {{"--demo", "5"}, "DIR is missing"},
      {{"@DIR", "--demo"}, "--demo"},
      {{"@DIR", "--demo", "abc"}, "\"abc\""},
      {{"@DIR", "--demo", "-5"}, "\"-5\""},
      {{"@DIR", "--demo", "1.5"}, "\"1.5\""},
      {{"@DIR", "--demo", "2147483647"}, "\"2147483647\""},
      {{"@DIR", "--demo", "99999999999999999999"}, "99999999999999999999"},
      {{"@DIR", "--demo=x"}, "\"x\""},
      {{"@DIR", "--demo", "2", "--demo", "3"}, "twice"},
      {{"@DIR", "--frobnicate"}, "--frobnicate"},
      {{"@DIR", "@DIR"}, "one argument too many"},
  };
  // The reference is not const because the placeholder is replaced inside the case itself.
  for (auto& c : cases) {
    for (QString& argument : c.arguments) argument.replace("@DIR", folder("never"));
    const InitRun run = runInit(c.arguments);
    EXPECT_EQ(run.code, 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("usage: quennet init DIR [--demo N]")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Checked after each case, so the message names the arguments that made the folder.
    EXPECT_FALSE(QFileInfo::exists(folder("never"))) << c.arguments.join(' ').toStdString();
  }

  QFile file(folder("plain-file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The arguments are well formed here and it is the target that will not do, hence status 1
  // instead of the 2 above.
  const InitRun onFile = runInit({folder("plain-file")});
  EXPECT_EQ(onFile.code, 1);
  EXPECT_TRUE(onFile.err.contains("not a folder")) << onFile.err.toStdString();
}

TEST_F(InitTest, DemoIsTheSameOnEveryRun) {
  ASSERT_EQ(runInit({folder("a"), "--demo", "500"}).code, 0);
  // The second run uses the "=" spelling, so this also shows that both ways of giving the number
  // mean the same.
  ASSERT_EQ(runInit({folder("b"), "--demo=500"}).code, 0);
  for (const QString& table : expectedLayouts().keys()) {
    const QList<QVariantList> a = TableReader(QDir(folder("a")).filePath(table)).records();
    const QList<QVariantList> b = TableReader(QDir(folder("b")).filePath(table)).records();
    EXPECT_EQ(a, b) << table.toStdString();
  }
  // A smaller demo is the start of a larger one.
  ASSERT_EQ(runInit({folder("small"), "--demo", "20"}).code, 0);
  // Holds only if a document's values do not depend on how many are asked for: the 20 documents
  // must equal the first 20 of the 500.
  EXPECT_EQ(TableReader(QDir(folder("small")).filePath("TAVOMAIN.DB")).records(),
            TableReader(QDir(folder("a")).filePath("TAVOMAIN.DB")).records().mid(0, 20));
}

TEST_F(InitTest, DemoDocumentsAreNumberedThroughTheCounterAndHoldValidValues) {
  // Large enough for the rarer cases counted below to occur. As the demo is the same on every run,
  // these counts do not vary by chance.
  const int n = 500;
  const InitRun run = runInit({folder("demo"), "--demo", QString::number(n)});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  // Both places are filled by the one arg() call, giving "demo: 500 / 500 documents". The leading
  // carriage return lets each progress text overwrite the last on a terminal.
  EXPECT_TRUE(run.err.contains(QStringLiteral("\rdemo: %1 / %1 documents").arg(n))) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("%1 demo documents").arg(n))) << run.out.toStdString();
  const QDir dir(folder("demo"));
  // After documents 1 to 500 the next free number is 501.
  EXPECT_EQ(TableReader(dir.filePath("AUTONUM.DB")).records().value(0).value(0).toLongLong(), n + 1);

  // Every value fits its field as the file declares it.
  for (const QString& table : expectedLayouts().keys()) {
    const TableReader reader(dir.filePath(table));
    for (const QVariantList& row : reader.records()) {
      for (int i = 0; i < row.size(); ++i) {
        // Checks the value against the field with the same index, which works because the query
        // selects the columns in the table's order.
        const host::Status check = reader.structure.checkValue(i, row[i]);
        EXPECT_TRUE(check.isOk()) << table.toStdString() << ": " << check.message().toStdString();
      }
    }
  }

  // The main table: IDs 1..n in order; dates valid, undated, or without day or month.
  const QList<QVariantList> main = TableReader(dir.filePath("TAVOMAIN.DB")).records();
  ASSERT_EQ(main.size(), n);
  // Each document falls into exactly one of these four groups, by which parts of its date are 0.
  int undated = 0, yearOnly = 0, noDay = 0, full = 0;
  QSet<QString> itemTypes;
  int caseNames = 0;
  for (int i = 0; i < n; ++i) {
    const QVariantList& d = main[i];
    EXPECT_EQ(d[0].toInt(), i + 1);
    // A blank value turns into 0, so a part left blank and one stored as 0 count alike. The
    // indexes follow kMainFields: 2 is DateMon, 3 DateDay and 4 DateYear.
    const int month = d[2].toInt(), day = d[3].toInt(), year = d[4].toInt();
    if (year == 0) {
      ++undated;
      EXPECT_EQ(month, 0);
      EXPECT_EQ(day, 0);
    } else {
      EXPECT_GE(year, 1970);
      EXPECT_LE(year, 2025);
      if (month == 0) {
        ++yearOnly;
        // A day without a month is not allowed, so a date with no month has to lack the day as
        // well.
        EXPECT_EQ(day, 0);
      } else if (day == 0) {
        ++noDay;
        // The day is missing, so the first of the month stands in for it and only the month and
        // year are tested.
        EXPECT_TRUE(QDate(year, month, 1).isValid());
      } else {
        ++full;
        // QDate knows the length of each month, leap years included, so 2/30 would fail here.
        EXPECT_TRUE(QDate(year, month, day).isValid()) << month << "/" << day << "/" << year;
      }
    }
    EXPECT_FALSE(d[5].toString().isEmpty()) << "every document has a title";
    // An item type may be blank; one that is given must come from the seed list, and is collected
    // for the check that all 23 occur.
    if (!d[1].isNull()) {
      EXPECT_TRUE(kItemTypes.contains(d[1].toString())) << d[1].toString().toStdString();
      itemTypes << d[1].toString();
    }
    if (d[9].toString().contains(" v. ")) ++caseNames;
  }
  EXPECT_GT(undated, 0);
  EXPECT_GT(yearOnly, 0);
  EXPECT_GT(noDay, 0);
  // More than half of the documents, at least 251 of the 500, must have a complete date.
  EXPECT_GT(full, n / 2);
  EXPECT_EQ(itemTypes.size(), kItemTypes.size()) << "500 documents use every item type";
  EXPECT_GT(caseNames, 0);

  // Detail tables: entries per document within their counts, distinct, from their lists.
  struct Detail {
    // The most entries that one document may have in this table. The figure must also be reached,
    // so it is compared for equality further down.
    const char* table;
    int most;
    QStringList allowed;  // empty: free text
  } details[] = {
      {"TAVOMANU.DB", 5, kManufacturerCodes},
      {"TAVOKEYS.DB", 4, kKeywords},
      {"TAVONAME.DB", 3, {}},
  };
  for (const Detail& detail : details) {
    QMap<int, QStringList> byDocument;
    // Each detail record is a document's ID and one value, and a document has as many records as
    // it has entries.
    for (const QVariantList& row : TableReader(dir.filePath(detail.table)).records()) {
      const int id = row[0].toInt();
      EXPECT_GE(id, 1);
      EXPECT_LE(id, n);
      // Looking up an ID makes an empty list for it, which the next statement fills, so the map
      // ends up with just the documents that have entries.
      EXPECT_FALSE(byDocument[id].contains(row[1].toString())) << detail.table << " repeats an entry for " << id;
      byDocument[id] << row[1].toString();
      if (!detail.allowed.isEmpty()) {
        EXPECT_TRUE(detail.allowed.contains(row[1].toString())) << detail.table;
      }
    }
    int most = 0;
    for (const QStringList& entries : byDocument) most = std::max(most, int(entries.size()));
    // Equality covers two things at once: no document goes over the limit, and at least one
    // reaches it.
    EXPECT_EQ(most, detail.most) << detail.table << ": the largest count occurs in 500 documents";
    // The map has one key for each document with an entry, so fewer than 500 keys means that some
    // have none.
    EXPECT_LT(byDocument.size(), n) << detail.table << ": some documents have no entry";
  }
  QSet<QString> nameValues;
  for (const QVariantList& row : TableReader(dir.filePath("TAVONAME.DB")).records()) nameValues << row[1].toString();
  // Looks for whole values. The first is the end of the second and the beginning of the third, so
  // the demo holds names that contain one another.
  for (const char* name : {"SMITH", "JOHN SMITH", "SMITHSON"}) EXPECT_TRUE(nameValues.contains(name)) << name;
}

// Killed part-way through a large demo, init leaves no catalogue in the folder it
// was given, new or existing; the next init removes what the dead one left and makes
// the catalogue. A staging folder of a process that still runs is not touched.
TEST_F(InitTest, AKilledInitLeavesNoCatalogueAndTheNextOneClearsItsLeftovers) {
  ASSERT_TRUE(QDir().mkpath(folder("existing")));
  // A file that belongs to the user, to show that neither the killed init nor the one after it
  // removes what it did not make.
  QFile mine(folder("existing/notes.txt"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("the user's own");
  mine.close();
  QProcess running;
  // A process that does nothing, started for its ID: a staging folder named after it belongs to a
  // process that is still running.
  running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(running.waitForStarted());
  // Has the form of a staging folder for the target "fresh": a dot, the target's name and the ID
  // of the process that owns it.
  const QString live = folder(".fresh.quennet-init-") + QString::number(running.processId());
  ASSERT_TRUE(QDir().mkpath(live));

  for (const char* name : {"fresh", "existing"}) {
    SCOPED_TRACE(name);
    const QString target = folder(name);
    const bool existed = QFileInfo::exists(target);
    QProcess init;
    // Progress goes to standard error, and waitForReadyRead() watches the current read channel,
    // which is standard output unless changed.
    init.setReadChannel(QProcess::StandardError);
    init.start(QStringLiteral(QUENNET_EXE),
               {QStringLiteral("init"), target, QStringLiteral("--demo"), QStringLiteral("3000000")});
    ASSERT_TRUE(init.waitForStarted());
    // The first progress line comes after 30 000 of the 3 000 000 documents.
    QByteArray progress;
    while (!progress.contains("demo:") && init.waitForReadyRead(30000)) progress += init.readAllStandardError();
    // Makes sure that init was in the middle of its work when it is killed, and had not failed
    // early or finished.
    ASSERT_TRUE(progress.contains("demo:")) << progress.toStdString();
    // On Unix this sends SIGKILL, which a process cannot catch, so init gets no chance to tidy up
    // after itself.
    init.kill();
    ASSERT_TRUE(init.waitForFinished(10000));

    if (existed) {
      // In a folder that was there before, the user's file must be the one file to be seen.
      EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"notes.txt"});
    } else {
      EXPECT_FALSE(QFileInfo::exists(target));
    }
    const InitRun again = runInit({target});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("left by an init that did not finish")) << again.err.toStdString();
    // The new catalogue was asked for without demo documents, so a counter at 1 shows that nothing
    // of the killed run's was taken over.
    EXPECT_EQ(TableReader(QDir(target).filePath("AUTONUM.DB")).records().value(0).value(0).toLongLong(), 1);
    // Hidden entries are asked for because the names of staging folders begin with a dot.
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }
  EXPECT_EQ(QDir(folder("existing")).entryList({"*.txt"}, QDir::Files), QStringList{"notes.txt"});
  QStringList beside = QDir(temp.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  beside.sort();
  // What is left beside the targets is the folder of the living process; those of the two killed
  // runs are gone. Sorting puts the name with the dot first.
  EXPECT_EQ(beside, (QStringList{".fresh.quennet-init-" + QString::number(running.processId()), "existing", "fresh"}));
  // Ends the sleeper now instead of leaving it to run out its 30 seconds.
  running.kill();
  running.waitForFinished();
}

// The program's own dump of a catalogue (quennet drive), through --workdir.
QString dumped(const QString& workDir, const QString& privDir, const QStringList& tables) {
  // Sends one dump command for each table, in the order given, and returns all the output as one
  // text. Without a private folder the option is left out altogether.
  QProcess drive;
  QStringList arguments{QStringLiteral("drive"), QStringLiteral("-"), QStringLiteral("--workdir"), workDir};
  if (!privDir.isEmpty()) arguments << QStringLiteral("--privdir") << privDir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  drive.setProcessEnvironment(environment);
  drive.start(QStringLiteral(QUENNET_EXE), arguments);
  for (const QString& table : tables) drive.write(QStringLiteral("dump %1\n").arg(table).toUtf8());
  drive.closeWriteChannel();
  // The function returns a value, so GoogleTest's ASSERT macros cannot be used; a timeout is
  // recorded and the text read so far is still returned.
  EXPECT_TRUE(drive.waitForFinished(60000));
  EXPECT_EQ(drive.exitCode(), 0) << drive.readAllStandardError().toStdString();
  return QString::fromUtf8(drive.readAllStandardOutput());
}

// `quennet init postgresql://...` makes on a server the catalogue that a folder
// gets, demo documents and all, and `--workdir` then opens it there.
TEST_F(InitTest, ACatalogueOnAServerHoldsWhatAFolderCatalogueHolds) {
  const QString server = qEnvironmentVariable("QUENNET_TEST_SERVER");
  if (server.isEmpty()) GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set (scripts/test starts one)";
  const QString schema = QStringLiteral("init_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
  qputenv("QUENNET_SCHEMA", schema.toUtf8());
  // Work tables of its own: tests side by side share the role, and a private schema
  // that another session holds is said on the transcript.
  const QString privateSchema = schema + QStringLiteral("_priv");
  qputenv("QUENNET_PRIVATE_SCHEMA", privateSchema.toUtf8());
  // Init puts the report template into the folder it runs in.
  const QString runDir = folder(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkpath(runDir));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(runDir));
  const InitRun onServer =
      runInit({server, "--demo", "40", "--team", qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM")});
  ASSERT_EQ(onServer.code, 0) << onServer.err.toStdString();
  EXPECT_TRUE(onServer.out.startsWith("Catalogue made on ")) << onServer.out.toStdString();
  EXPECT_FALSE(onServer.out.contains("password")) << onServer.out.toStdString();
  const InitRun again = runInit({server});
  EXPECT_EQ(again.code, 1) << "a second catalogue in the same schema is refused";
  const InitRun withPassword = runInit({server + " password=Sesame-4711"});
  EXPECT_EQ(withPassword.code, 1);
  EXPECT_FALSE((withPassword.out + withPassword.err).contains("Sesame-4711")) << withPassword.err.toStdString();
  const QString demoFolder = folder(QStringLiteral("demo"));
  ASSERT_EQ(runInit({demoFolder, "--demo", "40"}).code, 0);

  const QStringList tables{"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB",
                           "AUTONUM.DB",  "ITEMTYPE.DB", "KEYWORDS.DB", "MANULIST.DB"};
  QTemporaryDir privDir;
  const QString fromFolder = dumped(demoFolder, privDir.path(), tables);
  EXPECT_GT(fromFolder.count(QLatin1Char('\n')), 200);
  QTemporaryDir serverPrivDir;
  EXPECT_EQ(dumped(server, serverPrivDir.path(), tables), fromFolder);

  host::server::Connection connection;
  host::Status why;
  ASSERT_TRUE(connection.open(server, &why)) << why.message().toStdString();
  connection.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(connection.quoteIdentifier(schema)));
  connection.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection.quoteIdentifier(privateSchema)));
  qunsetenv("QUENNET_SCHEMA");
  qunsetenv("QUENNET_PRIVATE_SCHEMA");
}

// A team catalogue made before its tables belonged to an owner role (the team
// owning them, free to create in the schema) says so once on opening, with the
// command that repairs it; after `quennet repair-rights` it opens without a word.
TEST_F(InitTest, ACatalogueTheTeamCouldAlterWarnsOnceUntilRepairRights) {
  const QString server = qEnvironmentVariable("QUENNET_TEST_SERVER");
  const QString team = qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM");
  if (server.isEmpty() || team.isEmpty()) GTEST_SKIP() << "No test server with a team role (scripts/test starts one)";
  const QString schema = QStringLiteral("rights_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
  qputenv("QUENNET_SCHEMA", schema.toUtf8());
  qputenv("QUENNET_PRIVATE_SCHEMA", (schema + QStringLiteral("_priv")).toUtf8());
  const QString runDir = folder(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkpath(runDir));
  ASSERT_TRUE(QDir::setCurrent(runDir));
  ASSERT_EQ(runInit({server, "--team", team}).code, 0);
  QTemporaryDir privDir;
  const QString warning = QStringLiteral("Team members may alter this catalogue's tables");
  EXPECT_FALSE(dumped(server, privDir.path(), {"AUTONUM.DB"}).contains(warning)) << "a new catalogue is closed";

  host::server::Connection connection;
  host::Status why;
  ASSERT_TRUE(connection.open(server, &why)) << why.message().toStdString();
  const QString s = connection.quoteIdentifier(schema);
  ASSERT_TRUE(connection.exec(QStringLiteral("ALTER SCHEMA %1 OWNER TO CURRENT_USER; GRANT CREATE ON SCHEMA %1 TO %2;"
                                             "ALTER TABLE %1.\"TAVOMAIN.DB\" OWNER TO %2")
                                  .arg(s, connection.quoteIdentifier(team))))
      << connection.lastError().message().toStdString();
  const QString opened = dumped(server, privDir.path(), {"AUTONUM.DB"});
  EXPECT_EQ(opened.count(warning), 1) << opened.toStdString();
  EXPECT_TRUE(opened.contains(QStringLiteral("quennet repair-rights"))) << opened.toStdString();

  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  EXPECT_EQ(runCommand(*findCommand(QStringLiteral("repair-rights")), {server}, outStream, errStream), 0)
      << err.toStdString();
  outStream.flush();
  EXPECT_TRUE(out.contains(schema + QStringLiteral("_owner"))) << out.toStdString();
  EXPECT_FALSE(dumped(server, privDir.path(), {"AUTONUM.DB"}).contains(warning));

  connection.exec(QStringLiteral("DROP SCHEMA %1 CASCADE; DROP SCHEMA IF EXISTS %2 CASCADE; DROP ROLE %3")
                      .arg(s, connection.quoteIdentifier(schema + QStringLiteral("_priv")),
                           connection.quoteIdentifier(schema + QStringLiteral("_owner"))));
  qunsetenv("QUENNET_SCHEMA");
  qunsetenv("QUENNET_PRIVATE_SCHEMA");
}

}  // namespace
