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

const QString kNinetiesFolder = QStringLiteral("AND +rowid IN (SELECT id FROM dates WHERE day BETWEEN 19900101 AND 19941231)");
const QString kNinetiesServer = QStringLiteral("AND coalesce(f.day, 0) BETWEEN 19900101 AND 19941231");

}  // namespace

QString anyField(const QString& word, const QString& suffix) {
  QStringList fields;
  for (int field = 0; field < host::fulltext::kIndexFieldCount; ++field) fields << lexeme(field, word, suffix);
  return QLatin1Char('(') + fields.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

const QList<FindQuery>& findQueries() {
  using Kind = FindQuery::Kind;
  static const QList<FindQuery> queries = {
      {QStringLiteral("two words"), QStringLiteral("silicone implant"), Kind::Words,
       QStringLiteral("\"silicone\" AND \"implant\""), {}, {},
       anyField(QStringLiteral("silicone")) + QStringLiteral(" & ") + anyField(QStringLiteral("implant")), {}, {}},
      {QStringLiteral("OR"), QStringLiteral("lupus OR scleroderma"), Kind::Words,
       QStringLiteral("\"lupus\" OR \"scleroderma\""), {}, {},
       anyField(QStringLiteral("lupus")) + QStringLiteral(" | ") + anyField(QStringLiteral("scleroderma")), {}, {}},
      {QStringLiteral("phrase"), QStringLiteral("\"silicone gel\""), Kind::PhraseOrNear,
       QStringLiteral("\"silicone\" + \"gel\""), {}, {}, phrase(QStringLiteral("silicone"), QStringLiteral("gel")), {},
       {}},
      {QStringLiteral("w/5"), QStringLiteral("silicone w/5 implant"), Kind::PhraseOrNear,
       QStringLiteral("NEAR(\"silicone\" \"implant\", 5)"), {}, QStringLiteral("AND quennet_near(words, 5, 0, 32767)"),
       proximity(QStringLiteral("silicone"), QStringLiteral("implant"), 5, false), {}, {}},
      {QStringLiteral("pre/3"), QStringLiteral("breast pre/3 implant"), Kind::PhraseOrNear,
       QStringLiteral("NEAR(\"breast\" \"implant\", 3)"), {}, QStringLiteral("AND quennet_near(words, 3, 1, 32767)"),
       proximity(QStringLiteral("breast"), QStringLiteral("implant"), 3, true), {}, {}},
      {QStringLiteral("ending"), QStringLiteral("implant*"), Kind::Words, QStringLiteral("\"implant\" *"), {}, {},
       anyField(QStringLiteral("implant"), QStringLiteral(":*")), {}, {}},
      {QStringLiteral("leading wildcard"), QStringLiteral("*cone"), Kind::LeadingWildcard, QString(),
       QStringLiteral("*cone"), {}, QString(), QStringLiteral("%cone"), {}},
      {QStringLiteral("field scope"), QStringLiteral("title:silicone"), Kind::Words,
       QStringLiteral("{title} : \"silicone\""), {}, {}, inFields(0, QStringLiteral("silicone")), {}, {}},
      {QStringLiteral("NOT"), QStringLiteral("silicone NOT implant"), Kind::Words,
       QStringLiteral("\"silicone\" NOT \"implant\""), {}, {},
       anyField(QStringLiteral("silicone")) + QStringLiteral(" & !") + anyField(QStringLiteral("implant")), {}, {}},
      {QStringLiteral("date range + word"), QStringLiteral("silicone date:1990..1994"), Kind::Words,
       QStringLiteral("\"silicone\""), {}, kNinetiesFolder, anyField(QStringLiteral("silicone")), {}, kNinetiesServer},
      {QStringLiteral("rare word"), QStringLiteral("expanders"), Kind::Words, QStringLiteral("\"expanders\""), {}, {},
       anyField(QStringLiteral("expanders")), {}, {}},
  };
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
