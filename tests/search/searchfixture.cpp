#include "tests/search/searchfixture.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "host/session.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/values/documentdate.h"
#include "records/catalogue.h"
#include "storedasis.h"

namespace testing_search {

namespace {

// Mind the order month, day, year: 2, 14, 1993 is 14 February 1993. An empty text becomes a blank
// column through blankOr.
struct Document {
  qint32 id;
  const char* itemType;
  int month, day, year;
  const char* title;
  const char* source;
  const char* court;
  const char* seeAlso;
  const char* summary;
  const char* xrefs;
};

// The fixture documents. Dates as stored: month 0 = no month, day 0 = no day,
// year 0 = undated; document 9 has month 13 (no date) and is stored in lower case.
// Documents 10 and 12 tell a literal search from one that reads query characters:
// 12 matches what the unquoted texts would mean, 10 holds the texts themselves.
const Document kDocuments[] = {
    {1, "ARTICLE,MEDICAL", 1, 1, 1993, "SILICONE AND THE IMMUNE SYSTEM", "", "", "", "", ""},
    {2, "ARTICLE,GENERAL", 2, 14, 1993, "IMPLANT RUPTURE RATES", "", "", "", "", ""},
    {3, "WITNESSES", 2, 0, 1993, "DEPOSITION OF DR. JONES", "", "", "", "", ""},
    {4, "WITNESSES, CORRESPONDENCE", 0, 5, 1993, "LETTER TO COUNSEL", "", "", "", "", ""},
    {5, "PLEADINGS", 4, 15, 1993, "MOTION TO DISMISS", "", "", "", "", ""},
    {6, "PLEADINGS, SAMPLE", 6, 30, 1993, "MOTION TO COMPEL", "", "SUPERIOR COURT OF HARRIS COUNTY", "", "", ""},
    {7, "TRANSCRIPTS, TRIAL", 12, 31, 1994, "TRIAL MOTION RECORD", "", "DISTRICT COURT", "", "", ""},
    {8, "EXPERTS, DEFENSE", 1, 15, 1995, "EXPERT REPORT", "", "FEDERAL COURT", "", "", ""},
    {9, "article,medical", 13, 1, 1994, "silicone gel bleed", "", "", "", "", ""},
    {10, "LEGAL REFERENCE", 0, 0, 0, "REPORT A, B", "X|Y", "", "PAGES 1..2", "SAID \"QUOTED\" TWICE", "A OR B"},
    {11, "MEDICAL, ARTICLE", 3, 3, 2005, "SILICONE STUDY", "", "", "", "", ""},
    {12, "GENERAL INFORMATION", 7, 4, 1992, "BETA AND ALPHA", "X", "", "PAGES 1 TO 2", "SAID QUOTED", "A"},
    // Undated. 13 and 15 are typed with what the query language reads at the start of
    // a cell, 14 and 16 with what remains once it is read; 13's title is stored with
    // "É" precomposed, 14's with E and a combining accent.
    {13, "CHECK REQUESTS", 0, 0, 0, "\xC3\x89TUDE CLINIQUE", "", "", "", "", ""},
    {14, "REQUESTS", 0, 0, 0,
     "E\xCC\x81"
     "COLE DENTAIRE",
     "", "", "", "", ""},
    {15, "_X MEMOS", 0, 0, 0, "MEMO FILE", "", "", "", "", ""},
    {16, "MEMOS", 0, 0, 0, "MEMO INDEX", "", "", "", "", ""},
};

// Document 3 has two entries and 6 has its entry in lower case; a search for BM is expected to
// find 1, 3 and 6. Documents not listed, such as 4, have no manufacturer.
const QList<QPair<qint32, QString>> kManufacturers = {
    {1, "BM"}, {2, "DC"}, {3, "BM"}, {3, "DC"}, {5, "MG"}, {6, "bm"}, {7, "NA"}, {12, "BX"},
};
// LUPUS stands alone (1), with a word after it (2), in lower case (5) and beside a second keyword
// (7).
const QList<QPair<qint32, QString>> kKeywords = {
    {1, "LUPUS"}, {2, "LUPUS NEPHRITIS"}, {3, "RUPTURE"}, {3, "GEL BLEED"}, {5, "lupus"}, {7, "RUPTURE"}, {7, "LUPUS"},
};
// Names with dots, which a pattern would read as "..": 10 holds the texts the literal
// search looks for, 4 and 12 what a pattern reading of them would find too.
const QList<QPair<qint32, QString>> kNames = {
    {1, "JOHN SMITH"},  {2, "SMITHSON"},
    {3, "JANE DOE"},    {3, "A. SMITH"},
    {3, "J. SMITH"},    {4, "DR. WATSON"},
    {5, "BROWN"},       {7, "smith anna"},
    {8, "SMYTHE"},      {10, "DR..SEUSS"},
    {10, "A..B LTD"},   {12, "DR.EVANS"},
    {12, "ABBOTT LAB"}, {14, QString::fromUtf8("REN\xC3\x89 LAFONT")},
};

// Reads the first character, so the pointer must not be null. fromUtf8 is needed for the accents,
// such as the bytes C3 89 in the title of document 13.
QVariant blankOr(const char* text) { return *text ? QVariant(QString::fromUtf8(text)) : QVariant(); }
// Document 3 (2, 0, 1993) is thus stored with a month and a year but a null day.
QVariant blankOr(int number) { return number ? QVariant(qint64(number)) : QVariant(); }

bool writeDocuments() {
  host::tCursor main;
  if (!main.open(QStringLiteral("TAVOMAIN.DB")) || !main.edit()) return false;
  QList<const Document*> letInBefore;  // dates that cannot exist, as an older version stored them
  for (const Document& d : kDocuments) {
    const bool possible = host::checkDateParts({d.month, d.day, d.year}).isEmpty();
    if (!possible) letInBefore << &d;
    main.insertRecord();
    main.setFieldValue(QStringLiteral("ID"), qint64(d.id));
    main.setFieldValue(QStringLiteral("ItemType"), blankOr(d.itemType));
    main.setFieldValue(QStringLiteral("DateMon"), blankOr(possible ? d.month : 0));
    main.setFieldValue(QStringLiteral("DateDay"), blankOr(possible ? d.day : 0));
    main.setFieldValue(QStringLiteral("DateYear"), blankOr(d.year));
    main.setFieldValue(QStringLiteral("Title"), blankOr(d.title));
    main.setFieldValue(QStringLiteral("Source"), blankOr(d.source));
    main.setFieldValue(QStringLiteral("Court"), blankOr(d.court));
    main.setFieldValue(QStringLiteral("SeeAlso"), blankOr(d.seeAlso));
    main.setFieldValue(QStringLiteral("Summary"), blankOr(d.summary));
    main.setFieldValue(QStringLiteral("Xrefs"), blankOr(d.xrefs));
    if (!main.updateRecord()) return false;
  }
  if (!main.close()) return false;
  QString error;
  for (const Document* d : letInBefore)
    if (!host::testing::storeDateAsIs(QStringLiteral("TAVOMAIN.DB"), d->id, d->month, d->day, d->year, &error))
      return false;
  return true;
}

// Field 1 takes the document ID and field 2 the entry. A document listed twice gets two rows.
bool writePairs(const QString& table, const QList<QPair<qint32, QString>>& pairs) {
  host::tCursor cursor;
  if (!cursor.open(table) || !cursor.edit()) return false;
  for (const auto& [id, value] : pairs) {
    cursor.insertRecord();
    cursor.setFieldValue(1, qint64(id));
    cursor.setFieldValue(2, value);
    if (!cursor.updateRecord()) return false;
  }
  return cursor.close();
}

bool writeList(const QString& table, const QStringList& values) {
  host::tCursor cursor;
  if (!cursor.open(table) || !cursor.edit()) return false;
  for (const QString& value : values) {
    cursor.insertRecord();
    cursor.setFieldValue(1, value);
    if (!cursor.updateRecord()) return false;
  }
  return cursor.close();
}

}  // namespace

// Tests call this first and skip when it is true. On the folder store && stops at the environment
// check, so no server is looked for.
bool noServerForTheRun() {
  return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server") &&
         !host::testing::ServerCatalogue::serverRuns();
}

// A constructor cannot return a result, so a failed step returns before ok_ is set, and tests ask
// isValid() before they go on.
SearchCatalogue::SearchCatalogue() {
  if (!work_.isValid() || !priv_.isValid()) return;
  // Both directories are set before the first create, because plain names are resolved in the
  // working directory and :PRIV: names in the private one.
  host::Session::current().setWorkDir(work_.path());
  host::Session::current().setPrivDir(priv_.path());
  if (qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server")) {
    host::Status why;
    if (!host::testing::ServerCatalogue::serverRuns() || !server_.open(&why)) return;
  }
  for (const records::TableDefinition& table : records::catalogueTables())
    if (!host::Table(table.fileName).create(table.structure)) return;
  for (const records::TableDefinition& table : records::workTableTemplates())
    if (!host::Table(QStringLiteral(":PRIV:") + table.fileName).create(table.structure)) return;
  // The lookup lists differ from the entries stored with FINDER's pick lists, so a
  // test can tell which the lists show.
  ok_ = writeDocuments() && writePairs(QStringLiteral("TAVOMANU.DB"), kManufacturers) &&
        writePairs(QStringLiteral("TAVOKEYS.DB"), kKeywords) && writePairs(QStringLiteral("TAVONAME.DB"), kNames) &&
        writeList(QStringLiteral("ITEMTYPE.DB"), {QStringLiteral("PLEADINGS"), QStringLiteral("WITNESSES")}) &&
        writeList(QStringLiteral("KEYWORDS.DB"), {QStringLiteral("LUPUS"), QStringLiteral("RUPTURE")});
}

// workTable is a bare name such as SRCHHITS.DB: the folder branch looks for it in the private
// folder, and the server branch adds :PRIV: itself.
bool SearchCatalogue::makeUnwritable(const QString& workTable) {
  if (!server_.store()) {
    QDir priv(priv_.path());
    // The wildcard also catches side files such as SRCHHITS.DB-wal.
    for (const QString& file : priv.entryList({workTable + QLatin1Char('*')}, QDir::Files))
      if (!priv.remove(file)) return false;
    // A directory under the table's name keeps a file from being opened or created there. mkdir
    // fails while the name is taken, hence the removal first.
    return priv.mkdir(workTable);
  }
  host::server::ResolvedTable table;
  host::Status why;
  if (!server_.store()->resolve(QStringLiteral(":PRIV:") + workTable, &table, &why)) return false;
  host::server::Connection& connection = server_.store()->connection();
  return connection.exec(QStringLiteral("REVOKE ALL ON %1 FROM CURRENT_USER").arg(table.qualified));
}

// tableName keeps its :PRIV: prefix, if it has one, unlike in makeUnwritable. The folder store
// gets an injected read fault and its files stay intact; on the server SELECT alone is revoked.
bool SearchCatalogue::makeUnreadable(const QString& tableName) {
  if (!server_.store()) {
    host::TableFaults::failAfter(tableName, host::TableFaults::Operation::Read);
    return true;
  }
  host::server::ResolvedTable table;
  host::Status why;
  if (!server_.store()->resolve(tableName, &table, &why)) return false;
  // Noted before the REVOKE, so makeReadableAgain knows the table even if the statement reports a
  // failure.
  unreadable_ << table.qualified;
  return server_.store()->connection().exec(
      QStringLiteral("REVOKE SELECT ON %1 FROM CURRENT_USER").arg(table.qualified));
}

void SearchCatalogue::makeReadableAgain() {
  host::TableFaults::clear();
  // exchange empties the list as it hands it over, so a second call grants nothing. On the folder
  // store the list stays empty, so the null store() is not used.
  for (const QString& table : std::exchange(unreadable_, {}))
    server_.store()->connection().exec(QStringLiteral("GRANT SELECT ON %1 TO CURRENT_USER").arg(table));
}

bool SearchCatalogue::removeTable(const QString& tableName) const {
  host::Status why;
  if (server_.store()) return server_.store()->dropTable(tableName, &why);
  const QFileInfo file(host::Session::current().resolveTable(tableName));
  QDir folder = file.dir();
  for (const QString& name : folder.entryList({file.fileName() + QLatin1Char('*')}, QDir::Files))
    if (!folder.remove(name)) return false;
  // QFileInfo caches what it learns from the disk, so it is asked here for the first time, after
  // the removals. A table that was absent from the start also gives true.
  return !file.exists();
}

// Follows kDocuments, which has to stay ascending by ID because tests compare this list with the
// sorted one from tableIds.
QList<qint32> allDocuments() {
  QList<qint32> ids;
  for (const Document& d : kDocuments) ids.append(d.id);
  return ids;
}

// A table that cannot be opened gives an empty list, just as an empty table does.
QList<qint32> tableIds(const QString& tableName) {
  QList<qint32> ids;
  host::tCursor cursor;
  if (!cursor.open(tableName)) return ids;
  cursor.scan([&] {
    ids.append(qint32(cursor.fieldValue(QStringLiteral("ID")).toLongLong()));
    return true;
  });
  // Sorted so that comparisons do not depend on row order. Repeated IDs are kept, so a document
  // that is in the table twice shows up.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Drops entries of other kinds and joins title and text with a colon, the form closingBox builds.
QStringList boxes(const host::RecordingSink& sink) {
  QStringList list;
  for (const auto& entry : sink.entries())
    if (entry.kind == host::RecordingSink::Entry::Box) list.append(entry.title + QStringLiteral(": ") + entry.text);
  return list;
}

// Uses the number of IDs alone: {1, 3, 6} gives a text that starts with "ATTENTION: 3 Matching
// records". Which documents were found has to be checked with tableIds.
QString closingBox(const QList<qint32>& ids) {
  if (ids.isEmpty()) return QStringLiteral("ATTENTION: No matching records\nwere found!");
  return QStringLiteral("ATTENTION: %1 Matching records\nwere found!").arg(ids.size());
}

}  // namespace testing_search
