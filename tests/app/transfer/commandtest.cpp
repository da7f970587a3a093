// quennet export, import, backup and init --from as a user types them: a search run
// through FINDER by the driver and its hits exported with the criteria it was given,
// and the exit status and message of each refusal.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "host/tables/storechoice.h"
#include "storedasis.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

// Runs commands inside the test process: quennet() finds the command named by the first argument,
// passes it the rest and collects its exit status and both output texts in a CommandRun. The
// status stays at -1 when no command has that name. The search through FINDER runs in a driver
// process of its own instead, and its hits reach the later export through the catalogue and
// private folder that both are given. The choice of store outlasts a single call, so quennet()
// sets it anew from --workdir before the command runs.
struct CommandRun {
  int status = -1;
  QString out;
  QString err;
};

// The list must not be empty, as its first entry is taken as the command name.
CommandRun quennet(const QStringList& arguments) {
  // One process runs many commands here: each takes the store its catalogue names.
  const int workdir = int(arguments.indexOf(QStringLiteral("--workdir")));
  // A --workdir without a value after it is passed over here and left for the command to judge.
  // Arguments without --workdir keep the store that an earlier call chose.
  if (workdir >= 0 && workdir + 1 < arguments.size()) {
    // Goes back to the folder store, which an earlier command on a server catalogue may have
    // replaced.
    if (!host::isServerCatalogue(arguments[workdir + 1])) host::useFolderStore();
    chooseSchemaOf(arguments[workdir + 1]);
  }
  CommandRun run;
  QTextStream out(&run.out), err(&run.err);
  const Command* command = findCommand(arguments.first());
  if (!command) return run;
  run.status = runCommand(*command, arguments.mid(1), out, err);
  out.flush();
  err.flush();
  return run;
}

class CommandTest : public TransferTest {
 protected:
  // Runs the driver script in a process of its own on the catalogue; what it printed.
  QByteArray drive(const QByteArray& text) {
    QFile script(path(QStringLiteral("search.script")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly) && script.write(text) == text.size());
    script.close();
    QProcess driver;
    driver.start(QStringLiteral(QUENNET_EXE), {QStringLiteral("drive"), script.fileName(), QStringLiteral("--workdir"),
                                               catalogue_, QStringLiteral("--privdir"), privDir()});
    EXPECT_TRUE(driver.waitForFinished(60000));
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    return driver.readAllStandardOutput();
  }
};

// quennet check lists the documents whose stored date cannot exist (let in by an
// older version), exits 1 for them and changes nothing; 0 when there is none, 3
// when there is no catalogue to read.
TEST_F(CommandTest, CheckListsEachStoredDateThatCannotExistAndChangesNothing) {
  addNumberedDocuments(5);
  const struct {
    qint64 id;
    int month, day, year;
  } stored[] = {{2, 13, 15, 1998}, {3, 2, 31, 1998}, {4, 0, 45, 98}, {5, 2, 29, 2000}};
  for (const auto& date : stored) {
    QString error;
    ASSERT_TRUE(
        host::testing::storeDateAsIs(QStringLiteral("TAVOMAIN.DB"), date.id, date.month, date.day, date.year, &error))
        << error.toStdString();
  }
  const QStringList before = tableLines(QStringLiteral("TAVOMAIN.DB"));
  const CommandRun found = quennet({QStringLiteral("check"), QStringLiteral("--workdir"), catalogue_});
  EXPECT_EQ(found.status, 1) << found.err.toStdString();
  EXPECT_EQ(found.out, QStringLiteral("ID 2: DateMon: there is no month 13\n"
                                      "ID 3: DateDay: 2/31/1998 is no day of the calendar\n"
                                      "ID 4: DateDay: there is no day 45\n"
                                      "3 of 5 documents hold a date that cannot exist; nothing was changed. Put each "
                                      "right on the record form.\n"));
  useCatalogue(catalogue_);
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")), before);

  const QString clean = makeCatalogue(QStringLiteral("clean"));
  const CommandRun none = quennet({QStringLiteral("check"), QStringLiteral("--workdir"), clean});
  EXPECT_EQ(none.status, 0) << none.err.toStdString();
  EXPECT_EQ(none.out, QStringLiteral("Every date of the 0 documents can exist.\n"));

  const CommandRun nothing =
      quennet({QStringLiteral("check"), QStringLiteral("--workdir"), path(QStringLiteral("no catalogue"))});
  EXPECT_EQ(nothing.status, 3);
  EXPECT_TRUE(nothing.err.startsWith(QStringLiteral("check: cannot read TAVOMAIN.DB: "))) << nothing.err.toStdString();
  EXPECT_TRUE(nothing.out.isEmpty());
}

TEST_F(CommandTest, TheHitsOfASearchRunInFinderExportWithTheCriteriaTyped) {
  addDocuments(awkwardDocuments());
  EXPECT_TRUE(drive("run WORKPREP\nopen Finder.FDL\nset DocumentTitle e\npush \"Run Search\"\npush Done\n")
                  .contains("box ATTENTION: 2 Matching records\\nwere found!"));

  const QString book = path(QStringLiteral("hits.xlsx"));
  const CommandRun run = quennet({QStringLiteral("export"), book, QStringLiteral("--ids-from-hits"),
                                  QStringLiteral("--workdir"), catalogue_, QStringLiteral("--privdir"), privDir()});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(
      run.out,
      QStringLiteral("Exported 2 documents found by the last search to %1\n").arg(QDir::toNativeSeparators(book)));
  const QJsonObject read = readBack(QStringLiteral("xlsx"), book);
  const QJsonArray rows = read.value(QStringLiteral("Documents")).toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].toArray()[0][QStringLiteral("v")].toInt(), 1);  // "He said ..."
  EXPECT_EQ(rows[2].toArray()[0][QStringLiteral("v")].toInt(), 2);  // "Windows\r\nline break"
  QStringList search;
  for (const QJsonValue& row : read.value(QStringLiteral("Search")).toArray())
    search << row.toArray()[0][QStringLiteral("v")].toString() + QLatin1Char('=') +
                  row.toArray()[1][QStringLiteral("v")].toVariant().toString();
  EXPECT_TRUE(search.contains(QStringLiteral("DocumentTitle=E")));
  EXPECT_TRUE(search.contains(QStringLiteral("Found by the search=2")));
  EXPECT_FALSE(search.contains(QStringLiteral("Note=")));
}

// The record form's Done clears the hit table of the search it showed: an export of
// the hits then refuses, where an empty file would read as a search that found none.
TEST_F(CommandTest, HitsClearedByTheRecordFormAreRefusedNotExportedEmpty) {
  addDocuments(awkwardDocuments());
  EXPECT_TRUE(drive("run WORKPREP\nrun KICKOFF\npush \"Edit Item\"\npush Find\nset DocumentTitle e\n"
                    "push \"Run Search\"\npush Done\npush DoneButton\n")
                  .contains("box ATTENTION: 2 Matching records\\nwere found!"));

  for (const QString& name : {QStringLiteral("hits.csv"), QStringLiteral("hits.xlsx")}) {
    const QString file = path(name);
    const CommandRun run = quennet({QStringLiteral("export"), file, QStringLiteral("--ids-from-hits"),
                                    QStringLiteral("--workdir"), catalogue_, QStringLiteral("--privdir"), privDir()});
    EXPECT_EQ(run.status, 1) << name.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("export: There are no hits: the last search's hits were cleared when its record "
                                      "form closed; run the search again; nothing was written\n"));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << name.toStdString();
  }
}

TEST_F(CommandTest, RefusalsSayWhyAndExitWithTheirStatus) {
  addDocuments(awkwardDocuments());
  const QString csv = path(QStringLiteral("all.csv"));
  ASSERT_EQ(quennet({QStringLiteral("export"), csv, QStringLiteral("--workdir"), catalogue_}).status, 0);
  // A catalogue on a server is not backed up by Quennet (pg_dump is); the restores
  // below take a backup of a folder catalogue.
  const QString backedUp = onServerStore() ? makeFolderCatalogue() : catalogue_;
  ASSERT_EQ(
      quennet({QStringLiteral("backup"), path(QStringLiteral("backup")), QStringLiteral("--workdir"), backedUp}).status,
      0);
  const QString other = makeCatalogue(QStringLiteral("other"));
  struct Case {
    const char* name;
    QStringList arguments;
    int status;
    QString says;  // the start of what err (or, for a refused import, out) says
  };
  QList<Case> cases = {
      {"an import into a catalogue that has the IDs",
       {"import", csv, "--workdir", catalogue_},
       1,
       "row 2, column 1 (ID): ID 1 is already used by a document of the catalogue\n"},
      {"a file that is not there",
       {"import", path("none.csv"), "--workdir", other},
       1,
       "import: Cannot read " + path("none.csv")},
      {"a format that is none",
       {"export", path("x.csv"), "--format", "pdf", "--workdir", catalogue_},
       2,
       "quennet export: --format takes csv, xlsx or dat, not \"pdf\"\nusage: quennet export OUT"},
      {"a backup over an existing one",
       {"backup", path("backup"), "--workdir", backedUp},
       1,
       "backup: " + QDir::toNativeSeparators(path("backup")) + " exists already"},
      {"a restore from nothing",
       {"init", path("new"), "--from", path("nothing")},
       1,
       "init: There is no backup " + QDir::toNativeSeparators(path("nothing"))},
      {"a restore with demo documents",
       {"init", path("new"), "--from", path("backup"), "--demo", "5"},
       2,
       "quennet init: --demo and --from do not go together"},
  };
  if (onServerStore()) {
    cases.append({"a backup of a catalogue on a server",
                  {"backup", path("server-backup.zip"), "--workdir", catalogue_},
                  1,
                  "backup: The catalogue is on a PostgreSQL server (" + catalogue_ +
                      "). Quennet's backup copies the table files of a catalogue folder and cannot back up a server "
                      "catalogue: back it up with pg_dump"});
    cases.append({"a restore onto a server",
                  {"init", catalogue_, "--from", path("backup")},
                  2,
                  "quennet init: --from restores a backup into a folder: restore it into a new folder, then copy "
                  "that onto the server with quennet migrate --from FOLDER --to SERVER"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = quennet(c.arguments);
    EXPECT_EQ(run.status, c.status);
    const QString said =
        c.arguments.first() == QLatin1String("import") && c.status == 1 && run.err.isEmpty() ? run.out : run.err;
    EXPECT_TRUE(said.startsWith(c.says)) << said.toStdString();
  }
  EXPECT_FALSE(QFile::exists(path("new")));
  EXPECT_FALSE(QFile::exists(path("server-backup.zip")));

  // The good ones: the import into an empty catalogue, and the restore.
  CommandRun run = quennet({QStringLiteral("import"), csv, QStringLiteral("--workdir"), other});
  EXPECT_EQ(run.status, 0) << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("Imported 3 documents. The counter now holds 8.\n")))
      << run.out.toStdString();
  run = quennet({QStringLiteral("init"), path("new"), QStringLiteral("--from"), path("backup")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("Catalogue restored in ") + QDir::toNativeSeparators(path("new"))));
}

}  // namespace
}  // namespace transfer_testing
