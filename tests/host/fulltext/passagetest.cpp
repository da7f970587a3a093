// The passage beside a found document: which field, which words marked, where the
// text is cut, and the cell's rich text.

#include <gtest/gtest.h>

#include "host/fulltext/passage.h"
#include "host/fulltext/queryparser.h"

namespace {

using host::fulltext::DocumentText;
using host::fulltext::findPassage;
using host::fulltext::IndexField;
using host::fulltext::Passage;
using host::fulltext::Query;

Query parsed(const char* text) {
  Query query;
  host::fulltext::QueryError error;
  EXPECT_TRUE(host::fulltext::parseQuery(QString::fromUtf8(text), &query, &error)) << error.message.toStdString();
  return query;
}

DocumentText document(std::initializer_list<std::pair<IndexField, const char*>> fields) {
  DocumentText text;
  text.id = 1;
  for (const auto& [field, value] : fields) text.fields[static_cast<int>(field)] = QString::fromUtf8(value);
  return text;
}

// The marked stretches of the passage, as text.
QStringList marked(const Passage& passage) {
  QStringList words;
  for (const auto& [start, length] : passage.marks) words.append(passage.text.mid(start, length));
  return words;
}

TEST(PassageTest, MarksTheFoundWordsOfTheFieldWithMost) {
  const DocumentText doc =
      document({{IndexField::Title, "Silicone implants"},
                {IndexField::Summary, "Rupture of a silicone gel implant; the implant was removed."},
                {IndexField::Keyword, "silicone\nimplant"}});
  const Passage passage = findPassage(doc, parsed("SILICONE implant!"));
  EXPECT_EQ(passage.field, IndexField::Summary);
  EXPECT_EQ(passage.text, doc.fields[static_cast<int>(IndexField::Summary)]);
  EXPECT_EQ(marked(passage), (QStringList{"silicone", "implant", "implant"}));
}

TEST(PassageTest, ATieGoesToTheHeavierField) {
  const DocumentText doc =
      document({{IndexField::Source, "Journal of implant surgery"}, {IndexField::Title, "An implant study"}});
  const Passage passage = findPassage(doc, parsed("implant"));
  EXPECT_EQ(passage.field, IndexField::Title);
  EXPECT_EQ(marked(passage), QStringList{"implant"});
}

TEST(PassageTest, MarksOnlyWordsTheQueryFindsByInTheirFields) {
  const DocumentText doc =
      document({{IndexField::Title, "Gel implant, Straße"}, {IndexField::Summary, "implant implant implant gel gel"}});
  // Words under a NOT and words scoped to another field are no reason the document was found.
  const Passage passage = findPassage(doc, parsed("title:implant strasse -gel"));
  EXPECT_EQ(passage.field, IndexField::Title);
  EXPECT_EQ(marked(passage), (QStringList{"implant", "Straße"}));
}

TEST(PassageTest, PatternsAndPhrasesMarkEachWord) {
  const DocumentText doc = document({{IndexField::Summary, "Women's résumés and a woman's résumé"}});
  const Passage passage = findPassage(doc, parsed("wom?n \"resume\""));
  EXPECT_EQ(marked(passage), (QStringList{"Women", "woman", "résumé"}));
}

TEST(PassageTest, NothingWhenNoWordOfTheQueryStandsInTheDocument) {
  const DocumentText doc = document({{IndexField::Title, "Silicone implants"}});
  for (const char* query : {"date:1990", "id:1", "-gel", "gel OR date:1990"}) {
    const Passage passage = findPassage(doc, parsed(query));
    EXPECT_TRUE(passage.text.isEmpty()) << query;
    EXPECT_TRUE(passage.marks.isEmpty()) << query;
  }
}

TEST(PassageTest, ALongFieldIsCutAroundTheFirstFoundWord) {
  QString summary;
  for (int i = 0; i < 60; ++i) summary += QStringLiteral("word%1 ").arg(i);
  summary += QStringLiteral("rupture");
  for (int i = 60; i < 120; ++i) summary += QStringLiteral(" word%1").arg(i);
  DocumentText doc;
  doc.fields[static_cast<int>(IndexField::Summary)] = summary;
  const Passage passage = findPassage(doc, parsed("rupture"), 80);
  EXPECT_TRUE(passage.text.startsWith(QStringLiteral("...word"))) << passage.text.toStdString();
  EXPECT_TRUE(passage.text.endsWith(QStringLiteral("..."))) << passage.text.toStdString();
  EXPECT_LE(passage.text.size(), 80 + 6);
  EXPECT_GE(passage.text.size(), 60);
  ASSERT_EQ(marked(passage), QStringList{"rupture"});
  // Cut between words, the found word a little after the start.
  const QString inner = passage.text.mid(3, passage.text.size() - 6);
  EXPECT_TRUE(summary.contains(inner));
  EXPECT_TRUE(summary.contains(QLatin1Char(' ') + inner + QLatin1Char(' '))) << inner.toStdString();
  EXPECT_GT(passage.marks[0].first, 10);
  EXPECT_LT(passage.marks[0].first, 40);
}

TEST(PassageTest, AWordNearTheEndStillFillsThePassage) {
  QString summary;
  for (int i = 0; i < 40; ++i) summary += QStringLiteral("word%1 ").arg(i);
  summary += QStringLiteral("rupture");
  DocumentText doc;
  doc.fields[static_cast<int>(IndexField::Summary)] = summary;
  const Passage passage = findPassage(doc, parsed("rupture"), 80);
  EXPECT_TRUE(passage.text.startsWith(QStringLiteral("...")));
  EXPECT_TRUE(passage.text.endsWith(QStringLiteral("rupture")));
  EXPECT_GE(passage.text.size(), 70);
  EXPECT_EQ(marked(passage), QStringList{"rupture"});
}

TEST(PassageTest, RichTextEscapesTheTextAndBoldsTheMarks) {
  Passage passage;
  passage.text = QStringLiteral("<Smith & Co>\nimplant \"gel\"");
  passage.marks = {{9, 2}, {13, 7}};
  EXPECT_EQ(host::fulltext::passageHtml(passage),
            QStringLiteral("&lt;Smith &amp; <b>Co</b>&gt;; <b>implant</b> &quot;gel&quot;"));
  const DocumentText doc = document({{IndexField::Title, "R&D <implant>"}});
  EXPECT_EQ(host::fulltext::passageHtml(findPassage(doc, parsed("implant"))),
            QStringLiteral("R&amp;D &lt;<b>implant</b>&gt;"));
}

}  // namespace
