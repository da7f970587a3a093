#include "randomfulltext.h"

#include <QDate>

#include "host/fulltext/indexfields.h"
#include "host/fulltext/tokenizer.h"

namespace host::testing {

using namespace host::fulltext;

namespace {

// Words as typed: the same word in several cases and foldings, accents precomposed
// and combining, full case folding (ß, the ligature ﬁ, final sigma, dotted İ),
// connector words, and pieces the tokenizer cuts (O'Brien, AT&T, x-ray, 3/15).
const QStringList kWords = {
    QStringLiteral("silicone"),
    QStringLiteral("Silicone"),
    QStringLiteral("SILICONE"),
    QStringLiteral("implant"),
    QStringLiteral("implants"),
    QStringLiteral("Implanted"),
    QStringLiteral("breast"),
    QStringLiteral("gel"),
    QStringLiteral("bleed"),
    QStringLiteral("rupture"),
    QStringLiteral("ruptured"),
    QStringLiteral("woman"),
    QStringLiteral("women"),
    QStringLiteral("Stra\u00dfe"),
    QStringLiteral("STRASSE"),
    QStringLiteral("strasse"),
    QStringLiteral("r\u00e9sum\u00e9"),
    QStringLiteral("Resume"),
    QStringLiteral("RE\u0301SUME\u0301"),
    QStringLiteral("\u00e9tude"),
    QStringLiteral("E\u0301TUDE"),
    QStringLiteral("cone"),
    QStringLiteral("saline"),
    QStringLiteral("capsular"),
    QStringLiteral("contracture"),
    QStringLiteral("lupus"),
    QStringLiteral("Dow"),
    QStringLiteral("Corning"),
    QStringLiteral("O'Brien"),
    QStringLiteral("AT&T"),
    QStringLiteral("\ufb01le"),
    QStringLiteral("FILE"),
    QStringLiteral("na\u00efve"),
    QStringLiteral("\u00d8degaard"),
    QStringLiteral("\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3"),
    QStringLiteral("\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2"),
    QStringLiteral("\u0130stanbul"),
    QStringLiteral("1990"),
    QStringLiteral("3/15"),
    QStringLiteral("No."),
    QStringLiteral("v."),
    QStringLiteral("and"),
    QStringLiteral("or"),
    QStringLiteral("not"),
    QStringLiteral("the"),
    QStringLiteral("of"),
    QStringLiteral("x-ray"),
    QStringLiteral("co-author"),
    QStringLiteral("M\u00fcller"),
    QStringLiteral("MUELLER"),
    QStringLiteral("42"),
};
const QStringList kItemTypes = {QStringLiteral("ARTICLE, MEDICAL"), QStringLiteral("PLEADINGS"),
                                QStringLiteral("Brief-Reply"), QStringLiteral("TRANSCRIPTS, DEPOSITION"),
                                QStringLiteral("\u00c9tude clinique")};
const QStringList kKeywords = {QStringLiteral("GEL BLEED"),           QStringLiteral("RUPTURE"),
                               QStringLiteral("stra\u00dfe"),         QStringLiteral("LUPUS"),
                               QStringLiteral("silicone implant"),    QStringLiteral("R\u00e9sum\u00e9"),
                               QStringLiteral("capsular contracture")};
const QStringList kNames = {QStringLiteral("JOHN SMITH"), QStringLiteral("Ren\u00e9 O'Brien"),
                            QStringLiteral("Anna Stra\u00dfe"), QStringLiteral("DR. M\u00dcLLER"),
                            QStringLiteral("smith-jones")};
const QStringList kCaseNumbers = {QStringLiteral("93-1234"), QStringLiteral("CV 4/15"), QStringLiteral("No. 3:90"),
                                  QStringLiteral("MDL 926"), QStringLiteral("42")};
const QList<int> kYears = {0, 0, 85, 93, 1985, 1990, 1990, 1993, 1994, 2001, 1899};

// The scopes, weighted toward the fields the documents fill most.
const QStringList kScopes = {
    QStringLiteral("title:"),       QStringLiteral("title:"),   QStringLiteral("summary:"),
    QStringLiteral("case:"),        QStringLiteral("keyword:"), QStringLiteral("manufacturer:"),
    QStringLiteral("name:"),        QStringLiteral("type:"),    QStringLiteral("source:"),
    QStringLiteral("court:"),       QStringLiteral("seealso:"), QStringLiteral("xrefs:"),
    QStringLiteral("publication:"), QStringLiteral("SUMMARY:")};
// What may stand between two terms besides a connector: left out by the parser.
const QStringList kOdd = {QStringLiteral(" , "),      QStringLiteral(" \u00a7 "), QStringLiteral(" \U0001F600 "),
                          QStringLiteral(" \u2026 "), QStringLiteral(" ; "),      QStringLiteral(" -- ")};

template <typename T>
const T& pick(QRandomGenerator& random, const QList<T>& list) {
  return list[random.bounded(static_cast<int>(list.size()))];
}

bool chance(QRandomGenerator& random, int oneIn) { return random.bounded(oneIn) == 0; }

// A range's form ("%1..%2", ">=%1") with its ends put in.
QString range(QString form, const QString& low, const QString& high) {
  return form.replace(QLatin1String("%1"), low).replace(QLatin1String("%2"), high);
}

// Words joined by blanks, now and then by a comma or a dash, within size characters.
QString words(QRandomGenerator& random, int most, int size) {
  QString text;
  for (int i = 0, count = random.bounded(most + 1); i < count; ++i) {
    const QString word = pick(random, kWords);
    const QString joint = i == 0              ? QString()
                          : chance(random, 6) ? QStringLiteral(", ")
                          : chance(random, 8) ? QStringLiteral(" - ")
                                              : QStringLiteral(" ");
    if (text.size() + joint.size() + word.size() > size) break;
    text += joint + word;
  }
  return text;
}

QStringList entries(QRandomGenerator& random, const QStringList& pool, int most, bool distinct) {
  QStringList chosen;
  for (int i = 0, count = random.bounded(most + 1); i < count; ++i) {
    const QString entry = pick(random, pool);
    if (!distinct || !chosen.contains(entry)) chosen << entry;
  }
  return chosen;
}

// A document's date as the search form reads it: month, day and year, the month
// alone the first of it, the year alone 1 January; a year of two digits 19xx.
qint64 searchFormDate(const GeneratedDocument& document) {
  if (document.year <= 0) return 0;
  const int year = document.year < 100 ? 1900 + document.year : document.year;
  const int month = document.month > 0 ? document.month : 1;
  const int day = document.month > 0 && document.day > 0 ? document.day : 1;
  return year * 10000LL + month * 100 + day;
}

class QueryMaker {
 public:
  QueryMaker(QRandomGenerator& random, const QList<GeneratedDocument>& documents)
      : random_(random), documents_(documents) {}

  QString expression(int depth) {
    QString text = term(depth);
    for (int i = 0, more = random_.bounded(3); i < more; ++i) text += connector() + term(depth);
    return text;
  }

 private:
  QString connector() {
    static const QStringList connectors = {
        QStringLiteral(" "),         QStringLiteral(" "),         QStringLiteral(" AND "), QStringLiteral(" and "),
        QStringLiteral(" & "),       QStringLiteral(" OR "),      QStringLiteral(" or "),  QStringLiteral(" OR "),
        QStringLiteral(" AND NOT "), QStringLiteral(" but not "), QStringLiteral(" NOT "), QStringLiteral("  ")};
    if (chance(random_, 12)) return pick(random_, kOdd);
    return pick(random_, connectors);
  }

  QString term(int depth) {
    switch (random_.bounded(14)) {
      case 0:
      case 1:
      case 2:
        return word();
      case 3:
        return documentWords(1 + random_.bounded(3), true);
      case 4:
        return pick(random_, kScopes) + (chance(random_, 2) ? word() : documentWords(2, true));
      case 5:
        return QLatin1Char('-') + (chance(random_, 2) ? word() : pick(random_, kScopes) + word());
      case 6:
        return depth < 2 ? QLatin1Char('(') + expression(depth + 1) + QLatin1Char(')') : word();
      case 7:
        return depth < 2 ? pick(random_, kScopes) + QLatin1Char('(') + expression(depth + 1) + QLatin1Char(')')
                         : word();
      case 8:
      case 9:
        return near();
      case 10:
        return date();
      case 11:
        return ids();
      case 12:
        return QStringLiteral("-(") + word() + QStringLiteral(" OR ") + word() + QLatin1Char(')');
      default:
        return wildcard(documentToken());
    }
  }

  // A word of the vocabulary or of a document, in some case.
  QString word() {
    QString text = chance(random_, 2) ? pick(random_, kWords) : documentToken();
    switch (random_.bounded(6)) {
      case 0:
        return text.toUpper();
      case 1:
        return text.toLower();
      case 2:
        return wildcard(text);
      default:
        return text;
    }
  }

  // An ending, a pattern of '?' or '*', or the word itself, from a word as typed or
  // as the index folds it.
  QString wildcard(QString text) {
    if (chance(random_, 2)) text = foldWord(text);
    if (text.size() < 3 || text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('&'))) return text;
    const int cut = 1 + random_.bounded(static_cast<int>(text.size()) - 1);
    switch (random_.bounded(6)) {
      case 0:
        return text.left(cut) + QLatin1Char('!');
      case 1:
        return text.left(cut) + QLatin1Char('*');
      case 2:
        return text.left(cut - 1) + QLatin1Char('?') + text.mid(cut);
      case 3:
        return QLatin1Char('*') + text.mid(cut);
      case 4:
        return text.left(cut) + QLatin1Char('*') + text.mid(cut + 1);
      default:
        return text.left(cut) + QStringLiteral("?*");
    }
  }

  // A field of some document with at least one word, and its words.
  bool documentField(QString* text, QList<Token>* tokens) {
    for (int tries = 0; tries < 20; ++tries) {
      const GeneratedDocument& document = pick(random_, documents_);
      const DocumentText indexed = documentText(document);
      *text = indexed.fields[random_.bounded(kIndexFieldCount)];
      *tokens = tokenize(*text);
      if (!tokens->isEmpty()) return true;
    }
    return false;
  }

  QString documentToken() {
    QString text;
    QList<Token> tokens;
    if (!documentField(&text, &tokens)) return pick(random_, kWords);
    const Token& token = pick(random_, tokens);
    return text.mid(token.start, token.length);
  }

  // A run of words of one document's field as they stand there, quoted as a phrase.
  QString documentWords(int most, bool quote) {
    QString text;
    QList<Token> tokens;
    if (!documentField(&text, &tokens)) return word();
    const int first = random_.bounded(static_cast<int>(tokens.size()));
    const int last = std::min(static_cast<int>(tokens.size()) - 1, first + random_.bounded(most));
    const QString typed = text.mid(tokens[first].start, tokens[last].start + tokens[last].length - tokens[first].start);
    if (!quote || typed.contains(QLatin1Char('"'))) return typed;
    return chance(random_, 8) ? QStringLiteral("\u201C%1\u201D").arg(typed) : QStringLiteral("\"%1\"").arg(typed);
  }

  // Two words of one field, about as far apart as N allows.
  QString near() {
    QString text;
    QList<Token> tokens;
    if (!documentField(&text, &tokens) || tokens.size() < 2) return word() + QStringLiteral(" w/3 ") + word();
    const int i = random_.bounded(static_cast<int>(tokens.size()) - 1);
    const int j = std::min(static_cast<int>(tokens.size()) - 1, i + 1 + random_.bounded(5));
    const int distance = std::clamp(j - i + random_.bounded(3) - 1, 1, 255);
    QString a = text.mid(tokens[i].start, tokens[i].length);
    QString b = text.mid(tokens[j].start, tokens[j].length);
    if (chance(random_, 3)) a = wildcard(a);
    if (chance(random_, 4)) b = QStringLiteral("(%1 OR %2)").arg(b, word());
    if (chance(random_, 4)) a = QStringLiteral("\"%1\"").arg(documentWords(2, false));
    if (chance(random_, 2)) std::swap(a, b);
    const QString connector = chance(random_, 2) ? QStringLiteral("w/%1") : QStringLiteral("pre/%1");
    const QString joined = QStringLiteral("%1 %2 %3").arg(a, connector.arg(distance), b);
    return chance(random_, 4) ? pick(random_, kScopes) + QLatin1Char('(') + joined + QLatin1Char(')') : joined;
  }

  QString dateValue() {
    const int year = pick(random_, kYears);
    const QString yearText = QString::number(year == 0 ? 1990 : year);
    switch (random_.bounded(3)) {
      case 0:
        return yearText;
      case 1:
        return QStringLiteral("%1/%2").arg(1 + random_.bounded(12)).arg(yearText);
      default:
        return QStringLiteral("%1/%2/%3").arg(1 + random_.bounded(12)).arg(1 + random_.bounded(28)).arg(yearText);
    }
  }

  QString date() {
    static const QStringList forms = {QStringLiteral("%1"),   QStringLiteral("%1..%2"), QStringLiteral(">=%1"),
                                      QStringLiteral(">%1"),  QStringLiteral("<%1"),    QStringLiteral("<=%1"),
                                      QStringLiteral("..%2"), QStringLiteral("%1..")};
    const QString low = dateValue(), high = dateValue();
    return QStringLiteral("date:") + range(pick(random_, forms), low, high);
  }

  QString ids() {
    static const QStringList forms = {QStringLiteral("%1"),  QStringLiteral("%1..%2"), QStringLiteral(">=%1"),
                                      QStringLiteral(">%1"), QStringLiteral("<%1"),    QStringLiteral("<=%1")};
    const qint64 low = pick(random_, documents_).id, high = pick(random_, documents_).id;
    return QStringLiteral("id:") +
           range(pick(random_, forms), QString::number(std::min(low, high)), QString::number(std::max(low, high)));
  }

  QRandomGenerator& random_;
  const QList<GeneratedDocument>& documents_;
};

}  // namespace

const QList<ListedManufacturer>& generatedManufacturerList() {
  static const QList<ListedManufacturer> list = {
      {QStringLiteral("DC"), QStringLiteral("Dow Corning")},
      {QStringLiteral("BM"), QStringLiteral("Bristol-Myers Squibb")},
      {QStringLiteral("3M"), QStringLiteral("3M Company")},
      {QStringLiteral("\u00dcM"), QStringLiteral("\u00dcbermann Medizin-Technik")},
      {QStringLiteral("MG"), QStringLiteral("McGhan Medical")},
  };
  return list;
}

GeneratedDocument randomDocument(QRandomGenerator& random, qint64 id) {
  GeneratedDocument document;
  document.id = id;
  document.year = pick(random, kYears);
  document.month = chance(random, 3) ? 0 : 1 + random.bounded(12);
  if (document.month > 0 && !chance(random, 3)) {
    const int year = document.year == 0 ? 2000 : document.year < 100 ? 1900 + document.year : document.year;
    document.day = 1 + random.bounded(QDate(year, document.month, 1).daysInMonth());
  }
  auto set = [&](const char* field, const QString& text) {
    if (!text.isEmpty()) document.fields[QLatin1String(field)] = text;
  };
  set("ItemType", pick(random, kItemTypes));
  set("Title", words(random, 8, 150));
  if (chance(random, 2)) set("Source", words(random, 5, 100));
  if (chance(random, 3)) set("Court", words(random, 4, 100));
  if (chance(random, 3)) set("CaseNum", pick(random, kCaseNumbers));
  if (chance(random, 2)) set("CaseName", words(random, 5, 100));
  if (chance(random, 3)) set("PubName", words(random, 4, 100));
  if (chance(random, 4)) set("VolumeNum", QString::number(random.bounded(40)));
  if (chance(random, 4)) set("IssueNum", QStringLiteral("%1-%2").arg(random.bounded(9)).arg(random.bounded(9)));
  if (chance(random, 3)) set("SeeAlso", words(random, 10, 250));
  set("Summary", words(random, 25, 250));
  if (chance(random, 3)) set("Xrefs", words(random, 5, 100));
  QStringList codes;
  for (const ListedManufacturer& listed : generatedManufacturerList()) codes << listed.code;
  codes << QStringLiteral("ZZ");  // a code the list does not know
  document.manufacturers = entries(random, codes, 3, true);
  document.keywords = entries(random, kKeywords, 3, false);
  document.names = entries(random, kNames, 3, false);
  return document;
}

DocumentText documentText(const GeneratedDocument& document) {
  DocumentText text;
  text.id = document.id;
  text.date = searchFormDate(document);
  const CatalogueSource& source = catalogueSource();
  for (int field = 0; field < kIndexFieldCount; ++field) {
    QStringList parts;
    for (const QString& name : source.mainFields[field])
      if (!document.fields.value(name).isEmpty()) parts << document.fields.value(name);
    text.fields[field] = parts.join(QLatin1Char('\n'));
  }
  QStringList manufacturers;
  for (const QString& code : document.manufacturers) {
    QString line = code;
    for (const ListedManufacturer& listed : generatedManufacturerList())
      if (listed.code == code) line += QLatin1Char(' ') + listed.name;
    manufacturers << line;
  }
  text.fields[static_cast<int>(IndexField::Manufacturer)] = manufacturers.join(QLatin1Char('\n'));
  text.fields[static_cast<int>(IndexField::Keyword)] = document.keywords.join(QLatin1Char('\n'));
  text.fields[static_cast<int>(IndexField::Name)] = document.names.join(QLatin1Char('\n'));
  return text;
}

QString randomQuery(QRandomGenerator& random, const QList<GeneratedDocument>& documents) {
  return QueryMaker(random, documents).expression(0);
}

}  // namespace host::testing
