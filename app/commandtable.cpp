#include "app/commandtable.h"

#include "app/checkcommand.h"
#include "app/fulltextcommands.h"
#include "app/hostcommands.h"
#include "app/initcommand.h"
#include "app/migratecommand.h"
#include "app/reindexcommand.h"
#include "app/repairrightscommand.h"
#include "app/searchcommands.h"
#include "app/transfercommands.h"

// DIR, the last constructor argument, is more than help text: a QCommandLineOption with a value
// name takes a value, one without is a plain switch. Without it, `quennet run --workdir /data
// WORKPREP` would count two arguments and be refused, since run takes one. The default that the
// text describes is not given to Qt, so value("workdir") is empty when the option is absent and
// the code that reads it has to fill in the current folder.
QCommandLineOption workDirOption() {
  return QCommandLineOption(QStringLiteral("workdir"),
                            QStringLiteral("The catalogue folder (default: the current folder), or a catalogue on a "
                                           "PostgreSQL server: postgresql://HOST[:PORT]/DB, a connection string or "
                                           "service=NAME (its password from ~/.pgpass, a service file or PGPASSWORD)."),
                            QStringLiteral("DIR"));
}

// Listed by the window, run, drive and export. A command that does not list it, such as backup,
// refuses --privdir as an unknown option, while shared code that asks CommandCall::value for it
// there simply gets an empty string.
QCommandLineOption privDirOption() {
  return QCommandLineOption(
      QStringLiteral("privdir"),
      QStringLiteral("Your private folder, :PRIV:, for your work tables (default: a folder of your own; "
                     "it is made when missing)."),
      QStringLiteral("DIR"));
}

QCommandLineOption teamOption() {
  return QCommandLineOption(QStringLiteral("team"),
                            QStringLiteral("On a server: the team role whose members may read and write the "
                                           "catalogue's records (its tables belong to role SCHEMA_owner)."),
                            QStringLiteral("ROLE"));
}

// Listed by the window, run and drive, which are the entries that get a QApplication; none of the
// Core entries takes it. A new command that lists it should be given Headless or Window in the
// same way if it runs the forms.
QCommandLineOption printToPdfOption() {
  return QCommandLineOption(QStringLiteral("print-to-pdf"),
                            QStringLiteral("Write every print as a PDF file into DIR instead of printing it."),
                            QStringLiteral("DIR"));
}

const QList<Command>& commandTable() {
  static const QList<Command> table = {
      {
          .name = QStringLiteral("init"),
          .summary = QStringLiteral("Make a new, empty catalogue in a folder or on a PostgreSQL server"),
          .arguments = QStringLiteral("DIR"),
          .description =
              QStringLiteral("Makes every catalogue table in DIR (made when missing), with the counter at 1, the "
                             "lookup lists seeded and the report template. DIR must not hold a catalogue yet. "
                             "With --from, DIR is made from a backup instead, once the backup is checked "
                             "against its manifest. DIR may be a PostgreSQL server instead (postgresql://HOST/DB, a "
                             "connection string or service=NAME, never with a password): the catalogue is made "
                             "there, in schema quennet (or $QUENNET_SCHEMA)."),
          .options = {QCommandLineOption(QStringLiteral("demo"),
                                         QStringLiteral("Add N fictional documents, the same on every run."),
                                         QStringLiteral("N")),
                      QCommandLineOption(QStringLiteral("from"),
                                         QStringLiteral("Restore the backup BACKUP (a folder or .zip file that "
                                                        "`quennet backup` made) into the new folder DIR."),
                                         QStringLiteral("BACKUP")),
                      teamOption()},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runInit,
      },
      {
          .name = QStringLiteral("repair-rights"),
          .summary = QStringLiteral("Repair a server catalogue's rights: members change records only"),
          .arguments = QStringLiteral("TARGET"),
          .description = QStringLiteral(
              "For a catalogue on a PostgreSQL server (postgresql://HOST/DB, a connection string or service=NAME, "
              "never with a password; schema quennet or $QUENNET_SCHEMA) made before its tables belonged to an "
              "owner role: gives its schema, tables and functions to the NOLOGIN role SCHEMA_owner (made when "
              "missing), leaves the team role it names the reading and writing of records only, and drops the "
              "triggers, rules and policies members attached to its tables. Run it as the catalogue's maker: a role "
              "with CREATEROLE that owns the catalogue or is a member of its team (docs/server-store.md). A "
              "catalogue that warns \"Team members may alter this catalogue's tables\" needs it once."),
          .options = {},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runRepairRights,
      },
      {
          .name = QStringLiteral("migrate"),
          .summary = QStringLiteral("Copy a catalogue from a folder to a PostgreSQL server, or back"),
          .arguments = QString(),
          .description = QStringLiteral(
              "Copies every catalogue table, records and IDs as they are, from the catalogue --from to --to: one "
              "is a folder, the other a PostgreSQL server (postgresql://HOST/DB, a connection string or "
              "service=NAME, never with a password; schema quennet or $QUENNET_SCHEMA). The target must hold no "
              "catalogue yet (a folder may be missing or empty): it is made as init makes one, filled, and the "
              "records of each table counted against the source. When anything fails the target is left without "
              "a catalogue and the reason is told (status 1); the source is only read. A document whose date "
              "cannot exist stops the copy (quennet check lists them). Let no one work on the source while it "
              "runs."),
          .options = {QCommandLineOption(QStringLiteral("from"), QStringLiteral("The catalogue to copy."),
                                         QStringLiteral("SOURCE")),
                      QCommandLineOption(
                          QStringLiteral("to"),
                          QStringLiteral("Where the copy goes: a server, or a folder without a catalogue."),
                          QStringLiteral("TARGET")),
                      teamOption()},
          .minimumArguments = 0,
          .maximumArguments = 0,
          .application = Command::Application::Core,
          .run = runMigrate,
      },
      {
          .name = QStringLiteral("run"),
          .summary = QStringLiteral("Run one script (WORKPREP) without a window, print what it says"),
          .arguments = QStringLiteral("SCRIPT"),
          .description =
              QStringLiteral("Runs the script SCRIPT without a window and prints its boxes and status texts as the "
                             "driver's transcript does (docs/driver.md). `quennet run WORKPREP` prepares your private "
                             "folder."),
          .options = {workDirOption(), privDirOption(), printToPdfOption()},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Headless,
          .run = runScriptCommand,
      },
      {
          .name = QStringLiteral("drive"),
          .summary = QStringLiteral("Run a script of user actions without a window, print a transcript"),
          .arguments = QStringLiteral("SCRIPT|-"),
          .description =
              QStringLiteral("Runs the forms without a window from a script of commands (open, set, push, ...) and "
                             "prints one line for each thing that happens; - reads the script from standard input. "
                             "docs/driver.md describes the format. Exits with status 1 when a command failed, "
                             "and with --strict also when an ERROR box was shown."),
          .options = {workDirOption(), privDirOption(), printToPdfOption(),
                      QCommandLineOption(QStringLiteral("strict"),
                                         QStringLiteral("Exit with status 1 when any ERROR box was shown."))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Headless,
          .run = runDrive,
      },
      {
          .name = QStringLiteral("export"),
          .summary = QStringLiteral("Write the documents, or the last search's hits, to CSV, XLSX or DAT"),
          .arguments = QStringLiteral("OUT"),
          .description = QStringLiteral(
              "Writes every field of each document, then its Manufacturers, Keywords and Names, to OUT: a CSV file "
              "(UTF-8, values a spreadsheet would run as a formula after an apostrophe) with what produced the rows "
              "in OUT.search.txt, an XLSX workbook with the sheets Documents and Search, or a DAT load file (þ "
              "and 0x14, UTF-8, BEGDOC and ENDDOC control numbers from the ID). The format follows OUT's name "
              "(.xlsx, .dat) unless --format says it."),
          .options = {workDirOption(), privDirOption(),
                      QCommandLineOption(QStringLiteral("ids-from-hits"),
                                         QStringLiteral("Only the documents the last search found (the hit table "
                                                        ":PRIV:SrchHits.DB), with the criteria it was given.")),
                      QCommandLineOption(QStringLiteral("format"), QStringLiteral("csv, xlsx or dat."),
                                         QStringLiteral("FORMAT"))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runExport,
      },
      {
          .name = QStringLiteral("import"),
          .summary = QStringLiteral("Bring the documents of a CSV, XLSX or DAT file in, all or nothing"),
          .arguments = QStringLiteral("FILE"),
          .description = QStringLiteral(
              "Reads a CSV file or an XLSX workbook whose first row names the columns (matched to fields by name, "
              "ignoring case, blanks and a plural s, or by a mapping file) and adds one document for each further "
              "row. A CSV file's encoding (UTF-8, UTF-16 with a byte-order mark, else Windows-1252) and separator "
              "(comma, semicolon or tab) are found from the file. A FILE.dat is read as a DAT load file (values in "
              "þ, separated by 0x14, ® for a line break), its BEGDOC and ENDDOC columns left out. Every row is checked first; a refused row is "
              "reported with its row number, column and reason, and then nothing is imported (status 1) unless "
              "--skip-bad is given. Rows without an ID take numbers from the counter."),
          .options = {workDirOption(),
                      QCommandLineOption(QStringLiteral("dry-run"),
                                         QStringLiteral("Check every row and report; write nothing.")),
                      QCommandLineOption(QStringLiteral("map"),
                                         QStringLiteral("Lines COLUMN = FIELD that say which field a column fills "
                                                        "(FIELD \"-\" leaves the column out)."),
                                         QStringLiteral("FILE")),
                      QCommandLineOption(QStringLiteral("skip-bad"),
                                         QStringLiteral("Import the good rows and list the refused ones.")),
                      QCommandLineOption(QStringLiteral("add-to-lists"),
                                         QStringLiteral("Add the manufacturers, keywords and item types that the "
                                                        "lookup lists do not hold.")),
                      QCommandLineOption(QStringLiteral("sheet"),
                                         QStringLiteral("The sheet of an XLSX workbook to read (the first one "
                                                        "without it)."),
                                         QStringLiteral("NAME")),
                      QCommandLineOption(QStringLiteral("encoding"),
                                         QStringLiteral("A CSV file's encoding: utf-8, utf-16 or windows-1252 "
                                                        "(found from the file without it)."),
                                         QStringLiteral("NAME")),
                      QCommandLineOption(QStringLiteral("separator"),
                                         QStringLiteral("A CSV file's separator: \",\", \";\" or tab (found from "
                                                        "the file without it)."),
                                         QStringLiteral("CHARACTER")),
                      QCommandLineOption(QStringLiteral("date-order"),
                                         QStringLiteral("mdy (the default: 3/15/1998) or dmy (15/03/1998) for dates "
                                                        "written with slashes."),
                                         QStringLiteral("ORDER"))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runImport,
      },
      {
          .name = QStringLiteral("find"),
          .summary = QStringLiteral("Find documents by any word, best first: their IDs, or an export"),
          .arguments = QStringLiteral("QUERY"),
          .description = QStringLiteral(
              "Runs QUERY, in the query language of Find Anywhere (docs/guide.md: words, AND, OR, AND NOT, "
              "\"phrases\", implant!, w/N, pre/N, title: and the other field scopes, date: and id:), over the "
              "catalogue's full-text index, and prints the IDs of the documents it finds, one a line, best first. "
              "With --format csv or xlsx the documents are written to --out as export writes them, with the query "
              "in their facts. Exits with status 0 with or without hits, 2 when the query does not parse (the "
              "reason and its column on standard error), 3 when the catalogue or its index cannot be read."),
          .options = {workDirOption(), privDirOption(),
                      QCommandLineOption(QStringLiteral("limit"),
                                         QStringLiteral("At most N documents, the best first."), QStringLiteral("N")),
                      QCommandLineOption(QStringLiteral("format"),
                                         QStringLiteral("ids (one ID a line, the default), csv or xlsx."),
                                         QStringLiteral("FORMAT")),
                      QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("Write to FILE instead of standard output."),
                                         QStringLiteral("FILE"))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runFind,
      },
      {
          .name = QStringLiteral("terms"),
          .summary = QStringLiteral("Search term report: the documents each query of a file finds"),
          .arguments = QStringLiteral("FILE"),
          .description = QStringLiteral(
              "Reads Find Anywhere queries from FILE, one a line (blank lines are left out), and prints for each "
              "its line, the query, the documents with hits and the unique hits (documents found by that line and "
              "no other), then the distinct documents the whole list finds. Every line is parsed first: a line "
              "that does not parse is told with its line and column (status 2) and no report is made. --out "
              "writes the report, with the catalogue, user and time, to a CSV file or, for a name ending in "
              ".xlsx, an XLSX workbook. Status 3 when the catalogue or its index cannot be read."),
          .options = {workDirOption(),
                      QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("Also write the report to FILE.csv or FILE.xlsx."),
                                         QStringLiteral("FILE"))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runTerms,
      },
      {
          .name = QStringLiteral("searches"),
          .summary = QStringLiteral("List the saved searches: the team's and your own"),
          .arguments = QString(),
          .description = QStringLiteral(
              "Prints the searches saved in the catalogue that you see (the team's and your own, by name), one a "
              "line in tab-separated columns: name, whose (team or mine), kind (criteria for FINDER's, anywhere "
              "for a Find Anywhere query), who saved it and when (UTC), and the search."),
          .options = {workDirOption()},
          .minimumArguments = 0,
          .maximumArguments = 0,
          .application = Command::Application::Core,
          .run = runSearchesCommand,
      },
      {
          .name = QStringLiteral("log"),
          .summary = QStringLiteral("List the search log, newest first, or write it to CSV or XLSX"),
          .arguments = QString(),
          .description = QStringLiteral(
              "Prints the catalogue's log of searches run, newest first, in tab-separated columns: number, user, "
              "machine, time (UTC), kind, the criteria or query, the count found and the SHA-256 digest of the IDs "
              "found (`sort -nu ids.txt | sha256sum` gives it for a list of IDs, one a line). With --out it writes "
              "the entries to a CSV file or, for a name ending in .xlsx, an XLSX workbook, with the catalogue, "
              "who wrote it and when."),
          .options = {workDirOption(),
                      QCommandLineOption(QStringLiteral("limit"), QStringLiteral("Only the newest N entries."),
                                         QStringLiteral("N")),
                      QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("Write the entries to FILE (.csv or .xlsx) instead."),
                                         QStringLiteral("FILE"))},
          .minimumArguments = 0,
          .maximumArguments = 0,
          .application = Command::Application::Core,
          .run = runLogCommand,
      },
      {
          .name = QStringLiteral("check"),
          .summary = QStringLiteral("List the documents whose stored date cannot exist; change nothing"),
          .arguments = QString(),
          .description = QStringLiteral(
              "Reads every document of the catalogue and lists by ID each one whose date cannot exist (a month "
              "outside 1 to 12, a day the month does not have in that year, a day without a month), with why: "
              "dates that were stored before Quennet refused them. Nothing is changed; put each right on the "
              "record form. Exits with status 0 when every date can exist, 1 when any cannot, 3 when the "
              "catalogue could not be read."),
          .options = {workDirOption()},
          .minimumArguments = 0,
          .maximumArguments = 0,
          .application = Command::Application::Core,
          .run = runCheck,
      },
      {
          .name = QStringLiteral("reindex"),
          .summary = QStringLiteral("Build the full-text index of Find Anywhere whole"),
          .arguments = QString(),
          .description = QStringLiteral(
              "Builds the index that Find Anywhere searches, for every document of the catalogue, with its progress. "
              "The index follows every change by itself and is built again when it is found missing or outdated; "
              "this is for when it should be built now, before anyone searches. Exits with status 0 when built, 3 "
              "when the catalogue or the index could not be read or written."),
          .options = {workDirOption()},
          .minimumArguments = 0,
          .maximumArguments = 0,
          .application = Command::Application::Core,
          .run = runReindex,
      },
      {
          .name = QStringLiteral("backup"),
          .summary = QStringLiteral("Copy every catalogue table, consistently, to a new folder or .zip file"),
          .arguments = QStringLiteral("DEST"),
          .description = QStringLiteral(
              "Copies each table of the catalogue folder as it stands at one moment, with what is still in its -wal "
              "file, while others may go on working, into the new folder DEST or, when DEST ends in .zip, into a "
              "zip file, with a manifest (time, records per table, the counter). `quennet init DIR --from DEST` "
              "restores it. Copying the .DB files by hand while Quennet runs misses records."),
          .options = {workDirOption()},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runBackup,
      },
  };
  return table;
}

// Kept out of commandTable(), so that the help lists no nameless command. The empty name is the
// mark the command line goes by: the label becomes plain "quennet", and runCommand puts nothing in
// front of the arguments. With both bounds at 0, a stray word is answered as an unknown command.
const Command& windowCommand() {
  // The empty description is allowed because usageText describes the window in its own words. This
  // is the one entry with Application::Window, and so the one that is refused when there is no
  // display.
  static const Command window = {
      .name = QString(),
      .summary = QStringLiteral("Open Quennet's window on the catalogue"),
      .arguments = QString(),
      .description = QString(),
      .options = {workDirOption(), privDirOption(), printToPdfOption()},
      .minimumArguments = 0,
      .maximumArguments = 0,
      .application = Command::Application::Window,
      .run = runHost,
  };
  return window;
}

// The comparison is exact, with no abbreviations and no folding of case: "init" is found, "Init"
// and "ini" give nullptr. "help" is not an entry either, so `quennet help help` is answered as an
// unknown command. Callers must test for nullptr before they use the result.
const Command* findCommand(const QString& name) {
  // The loop variable has to be a reference: its address is returned, and the address of a copy
  // would be dead as soon as the loop moved on.
  for (const Command& command : commandTable()) {
    // The entry belongs to the static table, so the caller may keep the pointer but must not
    // delete it.
    if (command.name == name) return &command;
  }
  return nullptr;
}
