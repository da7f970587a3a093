// quennet find and quennet terms run as processes of their own: the IDs in rank
// order, the limit, the exit status of a query that does not parse and of a
// catalogue that cannot be read, the documents exported with the query in their
// facts, and the term report's counts and file.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "tests/app/transfer/transferfixture.h"
#include "tests/support/processrun.h"

namespace transfer_testing {
namespace {

using host::testing::ProcessRun;

ProcessRun quennet(const QStringList& arguments) {
  return host::testing::runProcess(QStringLiteral(QUENNET_EXE), arguments);
}

Document document(qint64 id, const QString& title, const QString& summary, int year = 1990) {
  QVariantList fields(16);
  fields[0] = id;
  fields[2] = 1;
  fields[3] = 1;
  fields[4] = year;
  fields[5] = title;
  fields[14] = summary;
  return {fields, {}, {}, {}};
}

class FindCommandTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // "implant" twice in a title, once in a title, then in summaries of one length
    // (a tie, by ID); 3 holds none.
    addDocuments({document(1, QStringLiteral("Letter"), QStringLiteral("silicone implant")),
                  document(2, QStringLiteral("Implant report"), QStringLiteral("gel")),
                  document(3, QStringLiteral("Deposition"), QStringLiteral("rupture")),
                  document(4, QStringLiteral("Implant implant report"), QStringLiteral("gel")),
                  document(5, QStringLiteral("Letter"), QStringLiteral("silicone implant")),
                  document(6, QStringLiteral("Letter"), QStringLiteral("silicone implant"))});
  }

  QStringList find(const QStringList& more) {
    return QStringList{QStringLiteral("find"), QStringLiteral("--workdir"), catalogue_, QStringLiteral("--privdir"),
                       privDir()} +
           more;
  }
};

TEST_F(FindCommandTest, IdsComeOneALineInRankOrderAndNoHitsIsNoFailure) {
  const struct {
    QStringList arguments;
    QString out;
  } cases[] = {
      {{QStringLiteral("implant")}, QStringLiteral("4\n2\n1\n5\n6\n")},
      {{QStringLiteral("--limit"), QStringLiteral("2"), QStringLiteral("implant")}, QStringLiteral("4\n2\n")},
      {{QStringLiteral("implant AND NOT title:report")}, QStringLiteral("1\n5\n6\n")},
      {{QStringLiteral("zebra")}, QString()},
  };
  for (const auto& c : cases) {
    const ProcessRun run = quennet(find(c.arguments));
    EXPECT_EQ(run.status, 0) << c.arguments.join(' ').toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, c.out) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.err, QString()) << c.arguments.join(' ').toStdString();
  }
  const QString file = path(QStringLiteral("ids.txt"));
  EXPECT_EQ(quennet(find({QStringLiteral("--out"), file, QStringLiteral("title:implant")})).status, 0);
  EXPECT_EQ(fileBytes(file), "4\n2\n");
}

TEST_F(FindCommandTest, AQueryThatDoesNotParseExitsTwoWithItsColumnAndACatalogueThatCannotBeReadThree) {
  const ProcessRun bad = quennet(find({QStringLiteral("implant AND (rupture")}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, QString());
  EXPECT_TRUE(bad.err.startsWith(QStringLiteral("find: "))) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains(QStringLiteral("column"))) << bad.err.toStdString();

  const ProcessRun none = quennet({QStringLiteral("find"), QStringLiteral("--workdir"),
                                   path(QStringLiteral("no catalogue")), QStringLiteral("implant")});
  EXPECT_EQ(none.status, 3) << none.err.toStdString();
  EXPECT_EQ(none.out, QString());
}

TEST_F(FindCommandTest, CsvAndXlsxHoldTheDocumentsFoundWithTheQueryInTheirFacts) {
  const QString csv = path(QStringLiteral("found.csv"));
  const ProcessRun run = quennet(find({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), csv,
                                       QStringLiteral("title:implant")}));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray rows = readBack(QStringLiteral("csv"), csv).value(QStringLiteral("rows")).toArray();
  ASSERT_EQ(rows.size(), 3);  // the header and documents 2 and 4
  EXPECT_EQ(rows[1].toArray()[0].toString(), "2");
  EXPECT_EQ(rows[2].toArray()[0].toString(), "4");
  const QString facts = QString::fromUtf8(fileBytes(csv + QStringLiteral(".search.txt")));
  EXPECT_TRUE(facts.contains(QStringLiteral("Query typed in Find Anywhere: title:implant\n"))) << facts.toStdString();
  EXPECT_TRUE(facts.contains(QStringLiteral("Documents: 2\n"))) << facts.toStdString();

  const QString book = path(QStringLiteral("found.xlsx"));
  ASSERT_EQ(quennet(find({QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--out"), book,
                          QStringLiteral("zebra")}))
                .status,
            0);
  const QJsonObject read = readBack(QStringLiteral("xlsx"), book);
  EXPECT_EQ(read.value(QStringLiteral("Documents")).toArray().size(), 1) << "the header alone";
  QStringList search;
  for (const QJsonValue& row : read.value(QStringLiteral("Search")).toArray()) {
    const QJsonArray cells = row.toArray();
    search << cells[0][QStringLiteral("v")].toString() + QStringLiteral(": ") +
                  (cells.size() > 1 ? cells[1][QStringLiteral("v")].toVariant().toString() : QString());
  }
  EXPECT_TRUE(search.contains(QStringLiteral("Query typed in Find Anywhere: zebra")))
      << search.join('\n').toStdString();
  EXPECT_TRUE(search.contains(QStringLiteral("Documents: 0"))) << search.join('\n').toStdString();

  EXPECT_EQ(quennet(find({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("implant")})).status, 2)
      << "a file format needs --out";
}

TEST_F(FindCommandTest, TermsCountsHitsUniqueHitsAndDistinctDocumentsAndRefusesAHalfReport) {
  const QString queries = path(QStringLiteral("queries.txt"));
  QFile file(queries);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("implant\n\nsilicone\n-gel rupture OR report\n");
  file.close();
  const QString out = path(QStringLiteral("terms.xlsx"));
  const ProcessRun run = quennet(
      {QStringLiteral("terms"), QStringLiteral("--workdir"), catalogue_, queries, QStringLiteral("--out"), out});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // implant: 1 2 4 5 6; silicone: 1 5 6; rupture OR report without gel: 3.
  EXPECT_TRUE(
      run.out.startsWith(QStringLiteral("Line\tQuery\tDocuments with hits\tUnique hits\n"
                                        "1\timplant\t5\t2\n"
                                        "3\tsilicone\t3\t0\n"
                                        "4\t-gel rupture OR report\t1\t1\n"
                                        "\tDistinct documents\t6\t\n")))
      << run.out.toStdString();
  const QJsonObject read = readBack(QStringLiteral("xlsx"), out);
  const QJsonArray terms = read.value(QStringLiteral("Search Terms")).toArray();
  ASSERT_EQ(terms.size(), 5);
  EXPECT_EQ(terms[3].toArray()[1][QStringLiteral("v")].toString(), "-gel rupture OR report");
  QStringList labels;
  for (const QJsonValue& row : read.value(QStringLiteral("Report")).toArray())
    labels << row.toArray()[0][QStringLiteral("v")].toString();
  EXPECT_TRUE(
      labels.contains(QStringLiteral("User")) && labels.contains(QStringLiteral("Run")) &&
      (labels.contains(QStringLiteral("Catalogue folder")) || labels.contains(QStringLiteral("Catalogue on a server"))))
      << labels.join(',').toStdString();

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("implant\nsilicone \"gel\n");
  file.close();
  QFile::remove(out);
  const ProcessRun bad = quennet(
      {QStringLiteral("terms"), QStringLiteral("--workdir"), catalogue_, queries, QStringLiteral("--out"), out});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, QString());
  EXPECT_TRUE(bad.err.startsWith(QStringLiteral("terms: Line 2: "))) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains(QStringLiteral("column 10"))) << bad.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
}  // namespace transfer_testing
