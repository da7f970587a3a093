// The command line of the real quennet executable: the help lists every command of
// the table and each command's options, the version, what is refused (exit status 2
// with the usage), the folder options before or after the command, and that Qt's
// start-up notes stay off the terminal (with QUENNET_TEST_STORE=server also on a
// catalogue on the test server, where the server's own notices must stay off it too).

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/commandtable.h"
#include "servercatalogue.h"
#include "tests/support/processrun.h"

namespace {

using host::testing::ProcessRun;

ProcessRun quennet(const QStringList& arguments, const QByteArray& input = {}, bool withRuntimeDir = true,
                   const QString& runIn = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!withRuntimeDir) environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  return host::testing::runProcess(QStringLiteral(QUENNET_EXE), arguments, {runIn, environment, input});
}

// "--demo" for the option --demo N, "-h" for -h.
QStringList spelledNames(const QCommandLineOption& option) {
  QStringList names;
  for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  return names;
}

TEST(CommandLineTest, HelpListsEveryCommandOnOneLine) {
  const ProcessRun run = quennet({"--help"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("usage: quennet [--workdir DIR] [--privdir DIR] [--print-to-pdf DIR]\n"))
      << run.out.toStdString();
  QStringList listed;
  for (const Command& command : commandTable()) {
    // The line must be two spaces, the name, one or more spaces and then the summary up to the
    // line's end. The names and summaries are escaped because they may hold characters that a
    // pattern treats specially, and the multiline option lets ^ and $ match at each line of the
    // help.
    const QRegularExpression line(
        "^  " + QRegularExpression::escape(command.name) + " +" + QRegularExpression::escape(command.summary) + "$",
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(run.out).hasMatch()) << command.name.toStdString() << " in\n" << run.out.toStdString();
    listed << command.name;
  }
  // The loop above would pass on an empty table, so three commands are asked for by name.
  for (const char* name : {"init", "run", "drive"}) EXPECT_TRUE(listed.contains(name)) << name;
  for (const char* option : {"--workdir DIR", "--privdir DIR", "--print-to-pdf DIR", "--version"}) {
    EXPECT_TRUE(run.out.contains(option)) << option;
  }
  EXPECT_EQ(quennet({"help"}).out.toStdString(), run.out.toStdString());
  EXPECT_EQ(quennet({"-h"}).out.toStdString(), run.out.toStdString());
}

TEST(CommandLineTest, HelpOfACommandGivesItsUsageAndEveryOption) {
  for (const Command& command : commandTable()) {
    SCOPED_TRACE(command.name.toStdString());
    const ProcessRun run = quennet({"help", command.name});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The expected usage is built from the same table that the program uses; the literal text for
    // init at the end of this test pins the wording itself.
    const QString usage = "usage: quennet " + command.name + " " + command.arguments;
    EXPECT_TRUE(run.out.startsWith(usage)) << run.out.toStdString();
    for (const QCommandLineOption& option : command.options) {
      for (const QString& name : spelledNames(option)) {
        // An option's first name follows the two-space indent and a further one follows a comma:
        // for the names h and help, "-h, --help" satisfies both halves of the test.
        EXPECT_TRUE(run.out.contains("\n  " + name) || run.out.contains(", " + name)) << name.toStdString();
        // Section 0 is the first line, so the usage line has to name every spelling too.
        EXPECT_TRUE(run.out.section('\n', 0, 0).contains(name)) << "usage line lacks " << name.toStdString();
      }
      // Sections 0 to 2 are the first three words, so the check still holds if a long description
      // is broken over several lines.
      EXPECT_TRUE(run.out.contains(option.description().section(' ', 0, 2))) << option.description().toStdString();
    }
    // The same text from the command's own --help, wherever it stands.
    EXPECT_EQ(quennet({command.name, "--help"}).out.toStdString(), run.out.toStdString());
    EXPECT_EQ(quennet({"--help", command.name}).out.toStdString(), run.out.toStdString());
  }
  const ProcessRun init = quennet({"help", "init"});
  EXPECT_TRUE(init.out.startsWith("usage: quennet init DIR [--demo N] [--from BACKUP] [--team ROLE]\n"))
      << init.out.toStdString();
}

TEST(CommandLineTest, VersionIsPrinted) {
  const ProcessRun run = quennet({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.toStdString(), std::string("quennet " QUENNET_VERSION " (Qt ") + qVersion() + ")\n");
}

TEST(CommandLineTest, WhatCannotBeParsedGivesTheReasonAndTheUsageWithStatusTwo) {
  // Each case holds the arguments, a part of the reason and the start of the usage. A mistake
  // before a command is recognised brings the general usage, a mistake in a command's own
  // arguments that command's usage. For a missing option value just the option's name is looked
  // for.
  struct {
    QStringList arguments;
    const char* reason;
    const char* usage;
  } cases[] = {
      {{"--frobnicate"}, "quennet: unknown option --frobnicate", "usage: quennet [--workdir DIR]"},
      {{"-x"}, "quennet: unknown option -x", "usage: quennet [--workdir DIR]"},
      {{"frobnicate"}, "quennet: unknown command \"frobnicate\"", "usage: quennet [--workdir DIR]"},
      {{"--workdir", "/tmp", "frobnicate"}, "unknown command \"frobnicate\"", "usage: quennet [--workdir DIR]"},
      {{"help", "frobnicate"}, "quennet: unknown command \"frobnicate\"", "usage: quennet [--workdir DIR]"},
      {{"--workdir"}, "--workdir", "usage: quennet [--workdir DIR]"},
      {{"init", "/tmp/never-made", "--frobnicate"},
       "quennet init: unknown option --frobnicate",
       "usage: quennet init DIR [--demo N]"},
      {{"init", "--workdir", "/tmp", "/tmp/never-made"},
       "quennet init: unknown option --workdir",
       "usage: quennet init DIR [--demo N]"},
      {{"run"}, "quennet run: SCRIPT is missing", "usage: quennet run SCRIPT"},
      {{"drive", "a.script", "b.script"},
       "quennet drive: \"b.script\" is one argument too many",
       "usage: quennet drive SCRIPT|-"},
      {{"drive", "-", "--privdir"}, "--privdir", "usage: quennet drive SCRIPT|-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ProcessRun run = quennet(c.arguments);
    EXPECT_EQ(run.status, 2);
    // Both the reason and the usage belong on standard error, so nothing may appear on standard
    // output.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.usage)) << run.err.toStdString();
  }
  // Two of the cases give init this folder, so its arguments must be refused before anything is
  // made.
  EXPECT_FALSE(QFileInfo::exists("/tmp/never-made"));
}

// The folder options stand before or after the command; "-" reads the script from
// standard input; and none of Qt's notes about the runtime folder or the offscreen
// platform reach the terminal.
TEST(CommandLineTest, CommandsRunWithTheirOptionsAnywhereAndNoStartUpNoise) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const bool onServer = qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server");
  if (onServer && !host::testing::ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
  // The server run passes a connection string where the folder run passes a path; the options are
  // otherwise the same.
  const QString workDir = onServer ? qEnvironmentVariable("QUENNET_TEST_SERVER") : temp.filePath("catalogue");
  const QString privDir = temp.filePath("private");
  // On a server: a schema of the test's own, and the program's folder (report
  // templates) a folder of its own.
  const QString runIn = onServer ? temp.filePath("run") : QString();
  // Drops the schemas in its destructor, so they also go when an ASSERT leaves the test early. In
  // a folder run the list stays empty and nothing is dropped.
  struct Dropped {
    QStringList schemas;
    ~Dropped() {
      if (!schemas.isEmpty()) host::testing::ServerCatalogue::drop(schemas);
    }
  } dropped;
  if (onServer) {
    ASSERT_TRUE(QDir().mkpath(runIn));
    dropped.schemas = host::testing::ServerCatalogue::chooseProgramSchemas(QStringLiteral("cl"));
    // Before init the server holds no catalogue there: the run says so in a box, as
    // for a folder without one, and what it would have run does not run.
    const ProcessRun none = quennet({"--workdir", workDir, "drive", "-"}, "show ID\n", false, runIn);
    // Status 1 marks a command line that was understood but could not be carried out, as opposed
    // to the 2 for bad arguments.
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(
        none.out.startsWith("box ERROR: Cannot open the catalogue on the server:\\nThere is no catalogue in "
                            "schema " +
                            dropped.schemas.first() + " of "))
        << none.out.toStdString();
    EXPECT_TRUE(none.out.endsWith(".\\nMake one with: quennet init " + workDir + "\n")) << none.out.toStdString();
    // The box writes its line breaks as a backslash and an n, so the whole message is one output
    // line; a second line would mean that "show ID" had run.
    EXPECT_EQ(none.out.count('\n'), 1) << none.out.toStdString();
  }
  const ProcessRun init = quennet({"init", workDir, "--demo", "3"}, {}, true, runIn);
  ASSERT_EQ(init.status, 0) << init.err.toStdString();
  EXPECT_EQ(init.out.toStdString(),
            ((onServer ? "Catalogue made on " + workDir : "Catalogue made in " + QDir::toNativeSeparators(workDir)) +
             " with 3 demo documents\n")
                .toStdString());

  // KICKOFF opens the menu, the button opens XavDesk.FDL from it, and "show ID" prints the field's
  // value there. The three demo documents are numbered from 1, hence the "ID = 1" expected below.
  const QByteArray script = "run KICKOFF\npush \"Edit Item\"\nshow ID\n";
  const QList<QStringList> lines = {
      {"--workdir", workDir, "--privdir", privDir, "drive", "-"},
      {"drive", "-", "--workdir", workDir, "--privdir", privDir},
      {"--workdir", workDir, "drive", "--privdir", privDir, "-"},
  };
  for (const QStringList& arguments : lines) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const ProcessRun run = quennet(arguments, script, /*withRuntimeDir=*/false, runIn);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("open XavDesk.FDL\nID = 1\n")) << run.out.toStdString();
    // Comparing with an empty string, rather than asking whether the text is empty, makes a
    // failure print the noise itself.
    EXPECT_EQ(run.err.toStdString(), "");
  }
  const ProcessRun prep = quennet({"run", "WORKPREP", "--workdir", workDir, "--privdir", privDir}, {}, false, runIn);
  EXPECT_EQ(prep.status, 0);
  // Just the end is compared, because the status texts of the single copies may come before the
  // closing box.
  EXPECT_TRUE(prep.out.endsWith("box DONE: Copy Completed!\n")) << prep.out.toStdString();
  EXPECT_EQ(prep.err.toStdString(), "");
}

}  // namespace
