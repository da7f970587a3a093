// DAT load files as litigation-support programs exchange them: read in Windows-1252
// and in UTF-8 with or without a byte-order mark, a ® read as a line break, BEGDOC
// and ENDDOC left out, a malformed file refused by its row with nothing imported, and
// an export read back into a new catalogue as the same documents. Each file is made
// here, byte by byte.

#include <QBuffer>
#include <QFile>

#include "app/transferlayout.h"
#include "host/transfer/datreader.h"
#include "host/transfer/exporter.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

class DatLoadFileTest : public TransferTest {};

// A DAT file of the records, each value in þ, separated by 0x14, records ended by CR
// LF, in UTF-8.
QByteArray datText(const QList<QStringList>& records) {
  QString text;
  for (const QStringList& record : records) {
    QStringList values;
    for (const QString& value : record) values << QStringLiteral("\u00fe%1\u00fe").arg(value);
    text += values.join(QChar(0x14)) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

TEST_F(DatLoadFileTest, EachEncodingIsFoundFromTheBytesAndARegisteredSignIsALineBreak) {
  const QList<QStringList> records = {
      {"BEGDOC", "ENDDOC", "ID", "Title", "Names"},
      {"ABC0001", "ABC0003", "4", "Caf\u00e9 r\u00e9sum\u00e9\u00aesecond line", "Smith;Jones"},
  };
  const QByteArray utf8 = datText(records);
  // Windows-1252: þ, é and ® are the single bytes FE, E9 and AE.
  QByteArray windows1252 = utf8;
  windows1252.replace("\xc3\xbe", "\xfe").replace("\xc3\xa9", "\xe9").replace("\xc2\xae", "\xae");
  const struct {
    const char* name;
    QByteArray bytes;
    QString note;
  } cases[] = {
      {"Windows-1252", windows1252, "The file is not UTF-8 text: read as Windows-1252."},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, {}},
      {"UTF-8", utf8, {}},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeCatalogue(QStringLiteral("dat%1").arg(++made));
    ASSERT_TRUE(import(writeFile(QStringLiteral("in.dat"), c.bytes))) << report_.text().toStdString();
    EXPECT_EQ(report_.notes, c.note.isEmpty() ? QStringList() : QStringList{c.note});
    EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
              QStringList{QStringLiteral("4|||||Caf\u00e9 r\u00e9sum\u00e9\nsecond line||||||||||")});
    EXPECT_EQ(tableLines(QStringLiteral("TAVONAME.DB")), (QStringList{"4|Smith", "4|Jones"}));
  }
}

// The reader takes the file a mebibyte at a time: a þ whose two bytes lie on either
// side of that boundary is still one þ.
TEST(DatReaderTest, AQualifierSplitByTheReadersChunkIsOneQualifier) {
  for (const qsizetype before : {(1 << 20) - 1, (1 << 20) - 2, 1 << 20}) {
    SCOPED_TRACE(before);
    // The value's closing þ begins at byte `before` of the file.
    QByteArray bytes = "\xc3\xbe" + QByteArray(before - 2, 'x') +
                       "\xc3\xbe\x14\xc3\xbe"
                       "end\xc3\xbe\r\n";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    host::DatReader reader(&buffer);
    QStringList fields;
    qint64 row = 0;
    ASSERT_TRUE(reader.next(&fields, &row)) << reader.error().toStdString();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].size(), before - 2);
    EXPECT_EQ(fields[1], "end");
    EXPECT_FALSE(reader.next(&fields, &row));
    EXPECT_TRUE(reader.atEnd());
  }
}

TEST_F(DatLoadFileTest, AMalformedFileIsRefusedByItsRowAndNothingIsImported) {
  const QByteArray good = datText({{"Title", "DateYear"}, {"First", "1990"}});
  const struct {
    const char* name;
    QByteArray third;  // the second record, row 3
    QString error;
  } cases[] = {
      {"no closing qualifier",
       "\xc3\xbeSecond\xc3\xbe\x14\xc3\xbe"
       "1991\r\n",
       "row 3: value 2 has no closing \u00fe"},
      {"no opening qualifier",
       "\xc3\xbeSecond\xc3\xbe\x14"
       "1991\xc3\xbe\r\n",
       "row 3: value 2 does not begin with \u00fe; each value of a DAT file is enclosed in \u00fe"},
      {"a value after its closing qualifier",
       "\xc3\xbeSec\xc3\xbeond\x14\xc3\xbe"
       "1991\xc3\xbe\r\n",
       "row 3: value 1 goes on after its closing \u00fe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(import(writeFile(QStringLiteral("bad.dat"), good + c.third)));
    EXPECT_EQ(report_.fileError, c.error) << report_.text().toStdString();
    EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB")).isEmpty());
  }
}

TEST_F(DatLoadFileTest, AnExportReadIntoANewCatalogueGivesTheSameDocuments) {
  addDocuments(awkwardDocuments());
  const QString file = path(QStringLiteral("production.dat"));
  host::Exporter exporter(catalogueLayout());
  ASSERT_EQ(host::Exporter::formatOf(file), host::Exporter::Format::Dat);
  ASSERT_TRUE(exporter.run(file, host::Exporter::Format::Dat, {})) << exporter.lastError().message().toStdString();
  const QByteArray bytes = fileBytes(file);
  EXPECT_TRUE(
      bytes.startsWith("\xEF\xBB\xBF\xc3\xbe"
                       "BEGDOC\xc3\xbe\x14\xc3\xbe"
                       "ENDDOC\xc3\xbe\x14\xc3\xbeID\xc3\xbe"));
  EXPECT_TRUE(
      bytes.contains("\r\n\xc3\xbe"
                     "DOC000007\xc3\xbe\x14\xc3\xbe"
                     "DOC000007\xc3\xbe\x14\xc3\xbe"
                     "7\xc3\xbe"));
  EXPECT_TRUE(bytes.contains("Line one\xc2\xaeLine two"));
  EXPECT_TRUE(
      bytes.contains("\xc3\xbe"
                     "DC;BX\xc3\xbe"));
  EXPECT_TRUE(bytes.endsWith("\xc3\xbe\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 4);

  const QStringList tables = {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB"};
  QList<QStringList> before;
  // A line break comes back as one line feed.
  for (const QString& table : tables) before << tableLines(table).replaceInStrings("\r\n", "\n");
  makeCatalogue(QStringLiteral("received"));
  ASSERT_TRUE(import(file)) << report_.text().toStdString();
  for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(tableLines(tables[i]), before[i]) << tables[i].toStdString();
}

TEST_F(DatLoadFileTest, AValueTheFileCannotHoldFailsTheExportAndLeavesNoFile) {
  Document document{{1, "ARTICLE", {}, {}, {}, QStringLiteral("Thorn \u00fe here")}, {}, {}, {}};
  while (document.fields.size() < 16) document.fields << QVariant();
  addDocuments({document});
  const QString file = path(QStringLiteral("refused.dat"));
  host::Exporter exporter(catalogueLayout());
  EXPECT_FALSE(exporter.run(file, host::Exporter::Format::Dat, {}));
  EXPECT_TRUE(exporter.lastError().message().startsWith(QStringLiteral("Document 1 holds a \u00fe")))
      << exporter.lastError().message().toStdString();
  EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace transfer_testing
