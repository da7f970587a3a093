// The tests' reference matcher, on a handful of documents: each query and the IDs
// it must find, so that what the engines are held to is itself checked.

#include <gtest/gtest.h>

#include "fulltextreference.h"
#include "host/fulltext/queryparser.h"

namespace {

using host::fulltext::DocumentText;
using host::fulltext::IndexField;

QList<DocumentText> documents() {
  auto make = [](qint64 id, qint64 date, std::initializer_list<std::pair<IndexField, const char*>> fields) {
    DocumentText text;
    text.id = id;
    text.date = date;
    for (const auto& [field, value] : fields) text.fields[static_cast<int>(field)] = QString::fromUtf8(value);
    return text;
  };
  return {
      make(1, 19900315,
           {{IndexField::Title, "Silicone breast implant rupture"},
            {IndexField::Summary, "The implant ruptured after ten years."},
            {IndexField::Keyword, "silicone\nbreast implant"},
            {IndexField::Manufacturer, "DOW\nDow Corning"}}),
      make(2, 0,
           {{IndexField::Title, "Saline implants"},
            {IndexField::Summary, "No silicone was used; breast tissue intact"},
            {IndexField::CaseName, "Smith v. Straße GmbH"}}),
      make(3, 19851231,
           {{IndexField::Title, "Résumé of an expert"}, {IndexField::Summary, "implant of silicone in the breast"}}),
      make(4, 19940101, {{IndexField::Title, "Women and gel"}, {IndexField::Keyword, "gel\nimplant"}}),
  };
}

struct ReferenceCase {
  const char* query;
  std::vector<qint64> ids;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.query; }

class FullTextReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(FullTextReferenceTest, FindsTheDocumentsItShould) {
  const ReferenceCase& c = GetParam();
  host::fulltext::Query query;
  host::fulltext::QueryError error;
  ASSERT_TRUE(host::fulltext::parseQuery(QString::fromUtf8(c.query), &query, &error)) << error.message.toStdString();
  std::vector<qint64> found;
  for (const DocumentText& document : documents())
    if (host::testing::referenceMatches(document, query)) found.push_back(document.id);
  EXPECT_EQ(found, c.ids) << c.query;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullTextReferenceTest,
    testing::Values(
        // Words anywhere, each in any field; an ending or a pattern.
        ReferenceCase{"silicone implant", {1, 3}}, ReferenceCase{"silicone implant!", {1, 2, 3}},
        ReferenceCase{"silicone OR gel", {1, 2, 3, 4}}, ReferenceCase{"wom?n", {4}}, ReferenceCase{"*cone", {1, 2, 3}},
        ReferenceCase{"STRASSE", {2}}, ReferenceCase{"resume", {3}},
        // Phrases in one field; a list's entries run on, one after another.
        ReferenceCase{"\"breast implant\"", {1}}, ReferenceCase{"\"implant ruptured\"", {1}},
        ReferenceCase{"\"implant rupture\"", {1}}, ReferenceCase{"\"ruptured after\" rupture", {1}},
        ReferenceCase{"\"rupture the\"", {}}, ReferenceCase{"manufacturer:\"dow dow\"", {1}},
        // Proximity: at most N - 1 words between, either order unless pre/N.
        ReferenceCase{"silicone w/1 breast", {1}}, ReferenceCase{"silicone w/3 breast", {1, 2, 3}},
        ReferenceCase{"breast w/3 silicone", {1, 2, 3}}, ReferenceCase{"breast pre/3 silicone", {}},
        ReferenceCase{"silicone pre/3 breast", {1, 2, 3}},
        ReferenceCase{"(silicone OR gel) w/2 (implant OR women)", {1, 3, 4}},
        ReferenceCase{"\"breast implant\" w/1 rupture", {1}}, ReferenceCase{"rupture w/1 \"silicone breast\"", {}},
        ReferenceCase{"rupture w/2 \"silicone breast\"", {1}}, ReferenceCase{"implant w/1 implant", {}},
        ReferenceCase{"title:silicone w/5 tissue", {}}, ReferenceCase{"summary:(silicone w/5 tissue)", {2}},
        // Scopes.
        ReferenceCase{"title:implant", {1}}, ReferenceCase{"keyword:implant", {1, 4}},
        ReferenceCase{"case:strasse", {2}}, ReferenceCase{"title:strasse", {}},
        // NOT, alone or after others.
        ReferenceCase{"-silicone", {4}}, ReferenceCase{"implant -title:implant", {3, 4}},
        ReferenceCase{"implant AND NOT (gel OR rupture)", {3}},
        // Dates (an undated document in no range) and IDs.
        ReferenceCase{"date:1990", {1}}, ReferenceCase{"date:<=1990", {1, 3}}, ReferenceCase{"-date:1990", {2, 3, 4}},
        ReferenceCase{"date:12/31/1985..1/1/1994", {1, 3, 4}}, ReferenceCase{"id:2..3", {2, 3}},
        ReferenceCase{"id:>2 OR saline", {2, 3, 4}}));

}  // namespace
