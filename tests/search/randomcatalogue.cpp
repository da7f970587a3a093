#include "tests/search/randomcatalogue.h"

#include "host/session.h"
#include "host/store/recordrules.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "search/criteriaquery.h"
#include "storedasis.h"

namespace testing_search {

namespace {

// Words the documents and the criteria share, so that criteria find something.
const QStringList kWords = {
    QStringLiteral("SILICONE"),    QStringLiteral("silicone"),   QStringLiteral("IMPLANT"),
    QStringLiteral("DR."),         QStringLiteral("A..B"),       QStringLiteral("SMITH"),
    QStringLiteral("Check"),       QStringLiteral("CHECK"),      QStringLiteral("blank"),
    QStringLiteral("\"QUOTED\""),  QStringLiteral("A, B"),       QStringLiteral("X OR Y"),
    QStringLiteral("X|Y"),         QStringLiteral("_x"),         QStringLiteral("STRASSE"),
    QStringLiteral("stra\u00dfe"), QStringLiteral("\u00c9TUDE"), QStringLiteral("E\u0301tude"),
    QStringLiteral("MOTION"),      QStringLiteral("1..2"),       QStringLiteral("O'BRIEN"),
};
// Serves both as the stored ItemType and as the DocumentType criterion. Several strings hold a
// comma, yet each is stored whole as one value.
const QStringList kItemTypes = {
    QStringLiteral("ARTICLE,MEDICAL"),   QStringLiteral("article,medical"), QStringLiteral("ARTICLE, GENERAL"),
    QStringLiteral("WITNESSES"),         QStringLiteral("CHECK REQUESTS"),  QStringLiteral("_X MEMOS"),
    QStringLiteral("PLEADINGS, SAMPLE"), QStringLiteral("A..B, C"),         QStringLiteral("\"Q\", R"),
};
const QStringList kManufacturers = {QStringLiteral("BM"), QStringLiteral("bm"), QStringLiteral("DC"),
                                    QStringLiteral("MG"), QStringLiteral("NA"), QStringLiteral("\u00dc.")};
const QStringList kKeywords = {QStringLiteral("LUPUS"),     QStringLiteral("lupus"),   QStringLiteral("RUPTURE"),
                               QStringLiteral("GEL BLEED"), QStringLiteral("STRASSE"), QStringLiteral("stra\u00dfe"),
                               QStringLiteral("A, B")};
const QStringList kNames = {QStringLiteral("JOHN SMITH"), QStringLiteral("smith anna"), QStringLiteral("DR. WATSON"),
                            QStringLiteral("DR..SEUSS"),  QStringLiteral("A..B LTD"),   QStringLiteral("REN\u00c9"),
                            QStringLiteral("RENE\u0301"), QStringLiteral("O'BRIEN"),    QStringLiteral("\"Q\" SMITH")};

// Stored date parts: blanks, 0, negative, month 13, day 31 and 29 in February,
// years of two, three, four and five digits, leap and common centuries.
const QList<int> kYears = {0, 0, 85, 93, 94, 1900, 1985, 1993, 1994, 2000, 2004, 1600, 500, 10000, -3};
// A value listed twice is drawn twice as often: 0 and 2 each come up in 2 of 10 draws, which makes
// blank months and February common.
const QList<int> kMonths = {0, 0, 1, 2, 2, 4, 6, 12, 13, -1};
const QList<int> kDays = {0, 0, 1, 15, 28, 29, 30, 31, 32};

// Whole dates at the edges of the rules: 29 February of leap and common centuries,
// the 31st of short months, a month without its day, the ends of four-digit years.
struct StoredDate {
  // A part of 0 means a blank column; other values, even -3 or month 13, are stored as they are.
  int year, month, day;
};
const QList<StoredDate> kEdgeDates = {{1900, 2, 29},  {2000, 2, 29}, {1600, 2, 29}, {1993, 2, 31}, {1993, 4, 31},
                                      {93, 2, 29},    {92, 2, 29},   {1993, 13, 1}, {1993, 0, 45}, {0, 5, 5},
                                      {9999, 12, 31}, {1000, 1, 1},  {1993, 2, 0},  {99, 12, 31}};

// Returns a reference into the list, so the list has to outlive the result. It must not be empty:
// bounded(n) gives 0 to n - 1, which leaves no valid index for n = 0.
template <typename T>
const T& pick(QRandomGenerator& random, const QList<T>& list) {
  return list[random.bounded(list.size())];
}

QString phrase(QRandomGenerator& random) {
  QStringList words;
  // n is drawn once, in the initialiser, and is 1 to 3; drawn in the condition it would change at
  // each turn.
  for (int i = 0, n = 1 + random.bounded(3); i < n; ++i) words << pick(random, kWords);
  return words.join(QLatin1Char(' '));
}

// Null, not 0, marks a blank: {1993, 2, 0} is stored as a year and a month with an empty day.
QVariant numberOrBlank(int value) { return value ? QVariant(qint64(value)) : QVariant(); }

// Posts 0 to 3 rows for one ID, with the ID in field 1 and the entry in field 2, so the table
// needs that column order. False as soon as opening, posting or closing fails.
bool addEntries(QRandomGenerator& random, const QString& table, const QStringList& pool, qint32 id) {
  host::tCursor cursor;
  if (!cursor.open(table) || !cursor.edit()) return false;
  const int count = random.bounded(4);
  // Empty until a row is posted, so the first entry comes from the pool. This relies on the pools
  // holding no empty string.
  QString last;
  for (int i = 0; i < count; ++i) {
    // Now and then the same entry twice.
    const QString entry = (!last.isEmpty() && random.bounded(4) == 0) ? last : pick(random, pool);
    cursor.insertRecord();
    cursor.setFieldValue(1, qint64(id));
    cursor.setFieldValue(2, entry);
    if (!cursor.updateRecord()) return false;
    last = entry;
  }
  return cursor.close();
}

}  // namespace

// Stops at the first table that cannot be created and leaves those made before it in place.
bool createCatalogueTables() {
  for (const records::TableDefinition& table : records::catalogueTables())
    if (!host::Table(table.fileName).create(table.structure)) return false;
  return true;
}

bool createWorkTables() {
  for (const records::TableDefinition& table : records::workTableTemplates())
    if (!host::Table(QStringLiteral(":PRIV:") + table.fileName).create(table.structure)) return false;
  return true;
}

bool addRandomDocuments(QRandomGenerator& random, qint32 firstId, int count, const QString& prefix) {
  for (qint32 id = firstId; id < firstId + count; ++id) {
    // Entries of a document that is never written, too: the passes must skip them.
    const qint32 owner = random.bounded(20) == 0 ? -id : id;
    if (!addEntries(random, prefix + QStringLiteral("TAVOMANU.DB"), kManufacturers, owner) ||
        !addEntries(random, prefix + QStringLiteral("TAVOKEYS.DB"), kKeywords, owner) ||
        !addEntries(random, prefix + QStringLiteral("TAVONAME.DB"), kNames, owner))
      return false;
  }
  const QString mainTable = prefix + QStringLiteral("TAVOMAIN.DB");
  host::tCursor main;
  if (!main.open(mainTable) || !main.edit()) return false;
  const host::TableStructure structure = main.structure();
  for (qint32 id = firstId; id < firstId + count; ++id) {
    QVariantList values(structure.fields.size());
    auto set = [&](const QString& field, const QVariant& value) { values[structure.fieldIndex(field)] = value; };
    set(QStringLiteral("ID"), qint64(id));
    set(QStringLiteral("ItemType"), pick(random, kItemTypes));
    const StoredDate date = random.bounded(2)
                                ? pick(random, kEdgeDates)
                                : StoredDate{pick(random, kYears), pick(random, kMonths), pick(random, kDays)};
    set(QStringLiteral("DateYear"), numberOrBlank(date.year));
    set(QStringLiteral("DateMon"), numberOrBlank(date.month));
    set(QStringLiteral("DateDay"), numberOrBlank(date.day));
    for (const search::TextCriterionField& field : search::textCriterionFields())
      if (random.bounded(3) == 0) set(field.column, phrase(random));
    // A shared table takes only dates that can exist today; the others stand for
    // documents an older version let in, written past the rule.
    QString error;
    if (prefix.isEmpty() && !host::impossibleDate(structure, values).isOk()) {
      if (!host::testing::insertAsIs(mainTable, values, &error)) return false;
      continue;
    }
    main.insertRecord();
    for (int field = 0; field < values.size(); ++field)
      if (!values[field].isNull()) main.setFieldValue(field + 1, values[field]);
    if (!main.updateRecord()) return false;
  }
  return main.close();
}

bool makeRandomCatalogue(QRandomGenerator& random, qint32 firstId, int count) {
  // On the server the tables are emptied in place and written there: a private
  // schema is the store's, not a folder to build in.
  if (qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server")) {
    // Emptying comes first because addRandomDocuments adds to what a table already holds.
    for (const char* name : {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB"})
      if (!host::Table(QLatin1String(name)).emptyWhole()) return false;
    return addRandomDocuments(random, firstId, count);
  }
  // Built as private tables, whose posts are grouped, then copied whole: posting
  // each record to the shared tables would wait for the disk every time.
  QTemporaryDir builder;
  host::Session& session = host::Session::current();
  const QString privDir = session.privDir();
  // From here on :PRIV: means the builder folder, so the session's own private tables are not
  // touched.
  session.setPrivDir(builder.path());
  const QString priv = QStringLiteral(":PRIV:");
  // Failures gather in ok instead of returning: the remaining steps are skipped through &&, but
  // the private directory is still put back at the end.
  bool ok = builder.isValid();
  for (const records::TableDefinition& table : records::catalogueTables())
    ok = ok && host::Table(priv + table.fileName).create(table.structure);
  ok = ok && addRandomDocuments(random, firstId, count, priv);
  for (const char* name : {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB"})
    ok = ok && host::Table(priv + QLatin1String(name)).copy(QLatin1String(name));
  // Restored before builder goes out of scope and deletes its folder, or the session would point
  // to a directory that is gone.
  session.setPrivDir(privDir);
  return ok;
}

Criteria randomCriteria(QRandomGenerator& random) {
  Criteria criteria;
  // True once in oneIn calls on average; each call uses up one draw.
  const auto maybe = [&](int oneIn) { return random.bounded(oneIn) == 0; };
  // Date fields as typed: blank, 0, a letter, out of range, two and four digits.
  const QStringList years = {QString(),
                             QStringLiteral("0"),
                             QStringLiteral("85"),
                             QStringLiteral("93"),
                             QStringLiteral("1993"),
                             QStringLiteral("2004"),
                             QStringLiteral("X"),
                             QStringLiteral("100"),
                             QStringLiteral("94"),
                             QStringLiteral("1000"),
                             QStringLiteral("1900"),
                             QStringLiteral("9999")};
  const QStringList months = {QString(),           QStringLiteral("0"),  QStringLiteral("2"),
                              QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("13"),
                              QStringLiteral("B")};
  const QStringList days = {QString(),
                            QStringLiteral("0"),
                            QStringLiteral("1"),
                            QStringLiteral("15"),
                            QStringLiteral("29"),
                            QStringLiteral("30"),
                            QStringLiteral("31")};
  // The other five date keys are added only along with StartYear, whose value may itself be blank:
  // an empty start year with an end year of 93 can occur.
  if (maybe(2)) {
    criteria[QStringLiteral("StartYear")] = pick(random, years);
    if (maybe(2)) criteria[QStringLiteral("StartMonth")] = pick(random, months);
    if (maybe(2)) criteria[QStringLiteral("StartDay")] = pick(random, days);
    if (maybe(2)) criteria[QStringLiteral("EndYear")] = pick(random, years);
    if (maybe(2)) criteria[QStringLiteral("EndMonth")] = pick(random, months);
    if (maybe(2)) criteria[QStringLiteral("EndDay")] = pick(random, days);
  }
  if (maybe(4)) criteria[QStringLiteral("DocumentType")] = maybe(2) ? pick(random, kItemTypes) : phrase(random);
  // One word here against up to three in a stored phrase, so a criterion can match a part of the
  // text.
  for (const search::TextCriterionField& field : search::textCriterionFields())
    if (maybe(12)) criteria[field.objectName] = pick(random, kWords);
  // Ties the criterion's name to the pool that filled the matching detail table.
  struct Kind {
    const char* prefix;
    const QStringList* pool;
  };
  for (const Kind& kind : {Kind{"Manuf", &kManufacturers}, Kind{"KeyWord", &kKeywords}, Kind{"DocName", &kNames}}) {
    if (!maybe(3)) continue;
    // Slots are filled independently, so gaps occur: Manuf2 and Manuf5 may be set without Manuf1.
    for (int slot = 1; slot <= 5; ++slot) {
      if (!maybe(2)) continue;
      // Whole entries, parts of names, blanks, a value typed in lower case.
      QString value = pick(random, *kind.pool);
      // The length runs from 1 to the full size, so the cut is never empty. It can split a letter
      // from its combining accent: four units of the five in the decomposed name leave plain RENE.
      if (maybe(5)) value = value.left(1 + random.bounded(value.size()));
      if (maybe(6)) value = QStringLiteral("   ");
      if (maybe(6)) value = value.toLower();
      criteria[QLatin1String(kind.prefix) + QString::number(slot)] = value;
    }
  }
  return criteria;
}

}  // namespace testing_search
