// quennet searches and quennet log as a user types them, each in a process of its
// own on a catalogue made by init: what each user sees of the saved searches, the
// log newest first, and the log written to CSV and XLSX read back by Python's csv
// module and openpyxl.

#include <QProcess>
#include <QProcessEnvironment>
#include <memory>
#include <vector>

#include "host/searches/savedsearches.h"
#include "host/searches/searchdigest.h"
#include "host/searches/searchlog.h"
#include "host/store/lockholder.h"
#include "host/tables/storechoice.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

struct Output {
  int status = -1;
  QString out;
  QString err;
};

class SearchCommandTest : public TransferTest {
 protected:
  // quennet COMMAND --workdir CATALOGUE ARGUMENTS, as the user (this process's, or
  // another one's).
  Output run(const QString& command, const QStringList& arguments = {}, const QString& user = {}) {
    QProcess process;
    if (!user.isEmpty()) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("USER"), user);
      process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(QUENNET_EXE),
                  QStringList{command, QStringLiteral("--workdir"), catalogue_} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }
  static host::SavedSearch saved(const QString& name, bool team, const QString& text) {
    host::SavedSearch search;
    search.name = name;
    search.team = team;
    search.text = text;
    return search;
  }
  // The lines printed, each split at its tabs.
  static QList<QStringList> rows(const QString& out) {
    QList<QStringList> lines;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) lines << line.split(QLatin1Char('\t'));
    return lines;
  }
};

TEST_F(SearchCommandTest, SearchesListsTheTeamsAndTheUsersOwnForEachUser) {
  Output none = run(QStringLiteral("searches"));
  EXPECT_EQ(none.status, 0) << none.err.toStdString();
  EXPECT_EQ(none.out, "There are no saved searches in this catalogue.\n");

  const QString me = host::LockHolder::self().user;
  host::SavedSearches mine;
  ASSERT_TRUE(mine.save(saved(QStringLiteral("Motions"), false, QStringLiteral("DocumentTitle=\"MOTION\"")), false));
  ASSERT_TRUE(mine.save(saved(QStringLiteral("Courts"), true, QStringLiteral("CourtName=\"COURT\"")), false));
  host::SavedSearches other(QStringLiteral("zed"));
  ASSERT_TRUE(other.save(saved(QStringLiteral("Zed's"), false, QStringLiteral("Summary=\"Z\"")), false));

  const Output listed = run(QStringLiteral("searches"));
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  const QList<QStringList> lines = rows(listed.out);
  ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
  EXPECT_EQ(lines[0], (QStringList{"Name", "Whose", "Kind", "Saved by", "Saved at (UTC)", "Search"}));
  EXPECT_EQ(lines[1].mid(0, 4), (QStringList{"Courts", "team", "criteria", me}));
  EXPECT_EQ(lines[1].value(5), "CourtName=\"COURT\"");
  EXPECT_EQ(lines[2].mid(0, 3), (QStringList{"Motions", "mine", "criteria"}));

  const Output zed = run(QStringLiteral("searches"), {}, QStringLiteral("zed"));
  ASSERT_EQ(zed.status, 0) << zed.err.toStdString();
  const QList<QStringList> zedLines = rows(zed.out);
  ASSERT_EQ(zedLines.size(), 3) << zed.out.toStdString();
  EXPECT_EQ(zedLines[1].mid(0, 2), (QStringList{"Courts", "team"}));
  EXPECT_EQ(zedLines[2].mid(0, 2), (QStringList{"Zed's", "mine"}));
}

TEST_F(SearchCommandTest, LogListsNewestFirstAndTakesALimit) {
  Output none = run(QStringLiteral("log"));
  EXPECT_EQ(none.status, 0) << none.err.toStdString();
  EXPECT_EQ(none.out, "No search has been logged in this catalogue.\n");

  host::SearchLog log;
  ASSERT_TRUE(log.record(host::SearchKind::Criteria, QStringLiteral("DocumentTitle=\"MOTION\""), {5, 3}, 2));
  ASSERT_TRUE(log.record(host::SearchKind::Anywhere, QStringLiteral("breast\timplant"), {}, 0));

  const Output all = run(QStringLiteral("log"));
  ASSERT_EQ(all.status, 0) << all.err.toStdString();
  const QList<QStringList> lines = rows(all.out);
  ASSERT_EQ(lines.size(), 3) << all.out.toStdString();
  EXPECT_EQ(lines[0],
            (QStringList{"No.", "User", "Machine", "Time (UTC)", "Kind", "Search", "Found", "Digest (SHA-256)"}));
  EXPECT_EQ(lines[1].value(0), "2");
  EXPECT_EQ(lines[1].value(4), "anywhere");
  EXPECT_EQ(lines[1].value(5), "breast implant");  // a tab would split the column
  EXPECT_EQ(lines[2].value(0), "1");
  EXPECT_EQ(lines[2].value(1), host::LockHolder::self().user);
  EXPECT_EQ(lines[2].value(2), host::LockHolder::self().host);
  EXPECT_EQ(lines[2].value(6), "2");
  EXPECT_EQ(lines[2].value(7), host::searchDigest({3, 5}));

  const Output newest = run(QStringLiteral("log"), {QStringLiteral("--limit"), QStringLiteral("1")});
  ASSERT_EQ(newest.status, 0);
  ASSERT_EQ(rows(newest.out).size(), 2);
  EXPECT_EQ(rows(newest.out)[1].value(0), "2");

  const Output refused = run(QStringLiteral("log"), {QStringLiteral("--limit"), QStringLiteral("0")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.err.contains("--limit needs a number of entries above 0, not \"0\""))
      << refused.err.toStdString();
}

TEST_F(SearchCommandTest, LogWritesCsvAndXlsxWithTheCatalogueUserAndTime) {
  host::SearchLog log;
  ASSERT_TRUE(log.record(host::SearchKind::Anywhere, QStringLiteral("-implant silicone"), {7}, 1));
  ASSERT_TRUE(log.record(host::SearchKind::Anywhere, QStringLiteral("\"Straße\" w/3 résumé"), {1, 2}, 2));
  const QString shownCatalogue = host::sessionCatalogue();

  const QString csv = path(QStringLiteral("log.csv"));
  const Output wroteCsv = run(QStringLiteral("log"), {QStringLiteral("--out"), csv});
  ASSERT_EQ(wroteCsv.status, 0) << wroteCsv.err.toStdString();
  EXPECT_TRUE(wroteCsv.out.startsWith("Wrote 2 entries of the search log to ")) << wroteCsv.out.toStdString();
  const QJsonObject csvRead = readBack(QStringLiteral("csv"), csv);
  EXPECT_TRUE(csvRead.value("bom").toBool());
  const QJsonArray csvRows = csvRead.value("rows").toArray();
  ASSERT_EQ(csvRows.size(), 7);
  EXPECT_EQ(csvRows[0].toArray()[0].toString(), "Catalogue");
  EXPECT_EQ(csvRows[0].toArray()[1].toString(), shownCatalogue);
  EXPECT_EQ(csvRows[1].toArray()[1].toString(), host::LockHolder::self().user + " on " + host::LockHolder::self().host);
  EXPECT_EQ(csvRows[2].toArray()[0].toString(), "Exported at");
  EXPECT_TRUE(QDateTime::fromString(csvRows[2].toArray()[1].toString(), Qt::ISODate).isValid());
  EXPECT_TRUE(csvRows[3].toArray().isEmpty());
  EXPECT_EQ(csvRows[4].toArray()[5].toString(), "Search");
  EXPECT_EQ(csvRows[5].toArray()[5].toString(), "\"Straße\" w/3 résumé");
  EXPECT_EQ(csvRows[5].toArray()[6].toString(), "2");
  // A spreadsheet would take "-implant" for a formula: the apostrophe says it is text.
  EXPECT_EQ(csvRows[6].toArray()[5].toString(), "'-implant silicone");
  EXPECT_EQ(csvRows[6].toArray()[7].toString(), host::searchDigest({7}));

  const QString xlsx = path(QStringLiteral("log.xlsx"));
  const Output wroteXlsx = run(QStringLiteral("log"), {QStringLiteral("--out"), xlsx});
  ASSERT_EQ(wroteXlsx.status, 0) << wroteXlsx.err.toStdString();
  const QJsonObject book = readBack(QStringLiteral("xlsx"), xlsx);
  EXPECT_EQ(book.value("sheets").toArray(), (QJsonArray{"Search Log", "About"}));
  const QJsonArray sheet = book.value("Search Log").toArray();
  ASSERT_EQ(sheet.size(), 3);
  EXPECT_EQ(sheet[0].toArray()[7].toObject()["v"].toString(), "Digest (SHA-256)");
  EXPECT_EQ(sheet[1].toArray()[5].toObject()["v"].toString(), "\"Straße\" w/3 résumé");
  EXPECT_EQ(sheet[2].toArray()[0].toObject()["v"].toString(), "1");
  EXPECT_EQ(sheet[2].toArray()[5].toObject()["v"].toString(), "-implant silicone");
  const QJsonArray about = book.value("About").toArray();
  ASSERT_EQ(about.size(), 3);
  EXPECT_EQ(about[0].toArray()[1].toObject()["v"].toString(), shownCatalogue);

  const Output refused =
      run(QStringLiteral("log"), {QStringLiteral("--out"), path(QStringLiteral("no/such/dir/x.csv"))});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.endsWith("; nothing was written\n")) << refused.err.toStdString();
}

// Two users searching at the same moment, each in a process of their own: every run
// is logged once, under a number of its own.
TEST_F(SearchCommandTest, RunsOfTwoProcessesAtOnceAreEachLoggedOnceUnderNumbersOfTheirOwn) {
  constexpr int kRuns = 20;
  QString script = QStringLiteral("run WORKPREP\nopen Finder.FDL\n");
  for (int run = 0; run < kRuns; ++run)
    script += QStringLiteral("set DocumentTitle title%1\npush RunSearchButton\n").arg(run);
  std::vector<std::unique_ptr<QProcess>> drivers;
  for (const QString& user : {QStringLiteral("ann"), QStringLiteral("bob")}) {
    auto driver = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("USER"), user);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUENNET_PRIVATE_SCHEMA"),
                       environment.value(QStringLiteral("QUENNET_PRIVATE_SCHEMA")) + QStringLiteral("_") + user);
    driver->setProcessEnvironment(environment);
    driver->start(QStringLiteral(QUENNET_EXE),
                  {QStringLiteral("drive"), QStringLiteral("-"), QStringLiteral("--workdir"), catalogue_,
                   QStringLiteral("--privdir"), path(user)});
    driver->write(script.toUtf8());
    driver->closeWriteChannel();
    drivers.push_back(std::move(driver));
  }
  for (auto& driver : drivers) {
    ASSERT_TRUE(driver->waitForFinished(120000));
    const QString out = QString::fromUtf8(driver->readAllStandardOutput());
    EXPECT_EQ(driver->exitCode(), 0) << driver->readAllStandardError().toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("search log"))) << out.toStdString();
  }
  if (onServerStore()) {
    for (const QString& user : {QStringLiteral("ann"), QStringLiteral("bob")})
      schemas_ << qEnvironmentVariable("QUENNET_PRIVATE_SCHEMA") + QStringLiteral("_") + user;
  }
  QList<host::SearchLogEntry> entries;
  host::SearchLog log;
  ASSERT_TRUE(log.entries(0, &entries)) << log.lastError().message().toStdString();
  ASSERT_EQ(entries.size(), 2 * kRuns);
  QMap<QString, int> runsOf;
  for (int i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].sequence, 2 * kRuns - i);
    ++runsOf[entries[i].user];
  }
  EXPECT_EQ(runsOf, (QMap<QString, int>{{"ann", kRuns}, {"bob", kRuns}}));
}

}  // namespace
}  // namespace transfer_testing
