#include "bench/findqueries.h"

#include <QStringList>

#include "host/fulltext/indexfields.h"

namespace bench {

namespace {

// The server tags each word with its field's letter: 'a' for the title, in field order.
QChar tag(int field) { return QChar(u'a' + field); }

QString lexeme(int field, const QString& word, const QString& suffix = {}) {
  return QStringLiteral("'%1%2'%3").arg(tag(field)).arg(word, suffix);
}

// word in one field (field >= 0) or in any.
QString inFields(int field, const QString& word, const QString& suffix = {}) {
  return field >= 0 ? lexeme(field, word, suffix) : anyField(word, suffix);
}

// Within one field, `second` at most distance positions after `first` (and, unless
// ordered, before it): every exact distance, with both words asked for first so that
// a field lacking one is passed over without trying the distances.
QString proximity(const QString& first, const QString& second, int distance, bool ordered) {
  QStringList fields;
  for (int field = 0; field < host::fulltext::kIndexFieldCount; ++field) {
    const QString a = lexeme(field, first), b = lexeme(field, second);
    QStringList distances;
    for (int d = 1; d <= distance; ++d) {
      distances << QStringLiteral("%1 <%2> %3").arg(a).arg(d).arg(b);
      if (!ordered) distances << QStringLiteral("%1 <%2> %3").arg(b).arg(d).arg(a);
    }
    fields << QStringLiteral("(%1 & %2 & (%3))").arg(a, b, distances.join(QStringLiteral(" | ")));
  }
  return QLatin1Char('(') + fields.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

QString phrase(const QString& first, const QString& second) {
  QStringList fields;
  for (int field = 0; field < host::fulltext::kIndexFieldCount; ++field)
    fields << QStringLiteral("%1 <-> %2").arg(lexeme(field, first), lexeme(field, second));
  return QLatin1Char('(') + fields.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

// Each match's date looked up by its ID: at 1 000 000 documents a count in 111 ms, where
// "+rowid IN (SELECT id FROM dates WHERE day BETWEEN ...)" first gathers every dated
// document of the range (221 383) and took 275 ms.
const QString kNinetiesJoin = QStringLiteral(" JOIN dates d ON d.id = words.rowid");
const QString kNinetiesFolder = QStringLiteral("AND d.day BETWEEN 19900101 AND 19941231");
const QString kNinetiesServer = QStringLiteral("AND coalesce(f.day, 0) BETWEEN 19900101 AND 19941231");

}  // namespace

QString anyField(const QString& word, const QString& suffix) {
  QStringList fields;
  for (int field = 0; field < host::fulltext::kIndexFieldCount; ++field) fields << lexeme(field, word, suffix);
  return QLatin1Char('(') + fields.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

const QList<FindQuery>& findQueries() {
  using Kind = FindQuery::Kind;
  const auto query = [](const char* name, const char* text, Kind kind, const QString& match, const QString& tsquery) {
    FindQuery made;
    made.name = QLatin1String(name);
    made.text = QLatin1String(text);
    made.kind = kind;
    made.match = match;
    made.tsquery = tsquery;
    return made;
  };
  static const QList<FindQuery> queries = [&] {
    const QString silicone = anyField(QStringLiteral("silicone"));
    const QString implant = anyField(QStringLiteral("implant"));
    QList<FindQuery> all;
    // The lexemes of two words, ORed: what the store ranks by.
    const auto both = [](const char* first, const char* second) {
      return anyField(QLatin1String(first)) + QStringLiteral(" | ") + anyField(QLatin1String(second));
    };
    all << query("two words", "silicone implant", Kind::Words, QStringLiteral("\"silicone\" AND \"implant\""),
                 silicone + QStringLiteral(" & ") + implant);
    all.last().tsRank = both("silicone", "implant");
    all << query("OR", "lupus OR scleroderma", Kind::Words, QStringLiteral("\"lupus\" OR \"scleroderma\""),
                 anyField(QStringLiteral("lupus")) + QStringLiteral(" | ") + anyField(QStringLiteral("scleroderma")));
    all << query("phrase", "\"silicone gel\"", Kind::PhraseOrNear, QStringLiteral("\"silicone\" + \"gel\""),
                 phrase(QStringLiteral("silicone"), QStringLiteral("gel")));
    all.last().tsRank = both("silicone", "gel");
    // FTS5's NEAR ranks by the instances it keeps, so the limit keeps the same ones
    // (NEAR with N) and checks the index's rule with its own function.
    all << query("w/5", "silicone w/5 implant", Kind::PhraseOrNear, QStringLiteral("NEAR(\"silicone\" \"implant\", 5)"),
                 proximity(QStringLiteral("silicone"), QStringLiteral("implant"), 5, false));
    all.last().folderWhere = QStringLiteral("AND quennet_near(words, 5, 0, 32767)");
    all.last().tsRank = both("silicone", "implant");
    all << query("pre/3", "breast pre/3 implant", Kind::PhraseOrNear, QStringLiteral("NEAR(\"breast\" \"implant\", 3)"),
                 proximity(QStringLiteral("breast"), QStringLiteral("implant"), 3, true));
    all.last().folderWhere = QStringLiteral("AND quennet_near(words, 3, 1, 32767)");
    all.last().tsRank = both("breast", "implant");
    all << query("ending", "implant*", Kind::Words, QStringLiteral("\"implant\" *"),
                 anyField(QStringLiteral("implant"), QStringLiteral(":*")));
    all << query("leading wildcard", "*cone", Kind::LeadingWildcard, {}, {});
    all.last().matchTerms = QStringLiteral("*cone");
    all.last().tsTerms = QStringLiteral("%cone");
    all << query("field scope", "title:silicone", Kind::Words, QStringLiteral("{title} : \"silicone\""),
                 inFields(0, QStringLiteral("silicone")));
    all << query("NOT", "silicone NOT implant", Kind::Words, QStringLiteral("\"silicone\" NOT \"implant\""),
                 silicone + QStringLiteral(" & !") + implant);
    all.last().tsRank = silicone;
    all << query("date range + word", "silicone date:1990..1994", Kind::Words, QStringLiteral("\"silicone\""),
                 silicone);
    all.last().folderJoin = kNinetiesJoin;
    all.last().folderWhere = kNinetiesFolder;
    all.last().serverWhere = kNinetiesServer;
    all << query("rare word", "expanders", Kind::Words, QStringLiteral("\"expanders\""),
                 anyField(QStringLiteral("expanders")));
    return all;
  }();
  return queries;
}

QStringList termReportLines() {
  // Words of the demo catalogue from the most common to the rare, single and paired,
  // as a term report's lines are typed.
  return QString::fromLatin1(
             "silicone|implant|breast|augmentation|rupture|women|disease|tissue|fatigue|connective tissue|"
             "capsulotomy|syndrome|saline|implantation|laboratory|photographs|bleed|polyurethane|chronic|"
             "capsular contracture|informed consent|foam|fluid|injections|autoimmune|scleroderma|mammography|"
             "feeding|atypical|mammary|textured|lymph nodes|migration|exposure|explantation|deflation|granulomas|"
             "symptoms|milk|coating|prostheses|degradation|antibodies|antinuclear|sclerosis|lupus|expanders|"
             "gel w/5 bleed|silicone pre/3 implant|breast implant*")
      .split(QLatin1Char('|'));
}

}  // namespace bench
