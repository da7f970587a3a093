// The CSV reader on the texts that spreadsheet programs and hand-made files give it:
// record ends of every kind, quoted values holding commas, quotes and line breaks,
// a byte-order mark, empty lines, and the faults that must stop the reading.

#include <gtest/gtest.h>

#include <QBuffer>

#include "host/transfer/csvreader.h"

namespace {

// Feeds host::CsvReader one short text per case and compares the records, the line each begins on,
// the error and whether the end was reached. The cases form the table at the bottom, and a single
// parameterised test runs over them. Records read ahead of a fault still count, so a case with an
// error lists the good records that come before it.
struct ReaderCase {
  const char* name;
  QByteArray input;
  QList<QPair<qint64, QStringList>> records;  // first line of each record, values
  QString error;                              // "" when the text reads to its end
};

// GoogleTest finds this function through the namespace of ReaderCase and prints the name of a
// case; otherwise it would print the bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class CsvReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(CsvReaderTest, ReadsRecordsAndTheirLines) {
  const ReaderCase& c = GetParam();
  // QBuffer takes a pointer to an array it may change, and the parameter is constant, hence the
  // copy.
  QByteArray input = c.input;
  QBuffer buffer(&input);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  host::CsvReader reader(&buffer);
  QList<QPair<qint64, QStringList>> records;
  QStringList fields;
  qint64 line = 0;
  while (reader.next(&fields, &line)) records.append({line, fields});
  EXPECT_EQ(records, c.records);
  EXPECT_EQ(reader.error(), c.error);
  // next() returns false at the end and at a fault alike; atEnd() must tell the two apart.
  EXPECT_EQ(reader.atEnd(), c.error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvReaderTest,
    ::testing::Values(
        ReaderCase{"crlf_records", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        ReaderCase{"lf_and_cr_records_last_without_end",
                   "a,b\nc,d\re,f",
                   {{1, {"a", "b"}}, {2, {"c", "d"}}, {3, {"e", "f"}}},
                   {}},
        ReaderCase{"byte_order_mark_skipped", "\xEF\xBB\xBFID,Title\r\n", {{1, {"ID", "Title"}}}, {}},
        ReaderCase{"quoted_comma_quote_and_breaks_kept",
                   "\"a,b\",\"say \"\"hi\"\"\",\"x\r\ny\"\r\nnext\r\n",
                   {{1, {"a,b", "say \"hi\"", "x\r\ny"}}, {3, {"next"}}},
                   {}},
        ReaderCase{"empty_fields_and_empty_lines", ",,\r\n\r\n\n,x\r\n", {{1, {"", "", ""}}, {4, {"", "x"}}}, {}},
        ReaderCase{"quote_inside_unquoted_value_is_literal", "5\" disk,b\n", {{1, {"5\" disk", "b"}}}, {}},
        ReaderCase{"non_ascii_text",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e,\xE6\x97\xA5\n",
                   {{1, {"Gr\u00fc\u00dfe", "\u65e5"}}},
                   {}},
        ReaderCase{"unclosed_quote_names_its_line",
                   "a\n\"open\nstill open\n",
                   {{1, {"a"}}},
                   "line 2: the quoted value that begins here has no closing quote"},
        ReaderCase{"text_after_closing_quote",
                   "\"ab\"c,d\n",
                   {},
                   "line 1: value 1 goes on after its closing quote; a quote inside a quoted value is written twice"},
        ReaderCase{"latin1_bytes_are_refused",
                   "ok\nCaf\xE9,x\n",
                   {{1, {"ok"}}},
                   "line 2: value 1 is not UTF-8 text; save the file as CSV in UTF-8"}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

}  // namespace
