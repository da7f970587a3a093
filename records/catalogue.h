#pragma once
// The definitions of every table the system uses: the catalogue tables shared in the
// working directory and the templates of the private work tables, each with its file
// name and its structure (fields in order, types, sizes, key). Nothing here opens a
// file; `quennet init` creates tables from these definitions, and tests build
// fixtures from them, so every table of a catalogue has exactly this structure.
//
// Also the seed lists that a new catalogue's lookup lists start with. They are kept
// as text files (itemtypes.txt, keywords.txt, manufacturers.txt: one entry a line,
// exactly as stored) in the repository's data folder, which the executable carries
// as the resource folder ":/data"; readSeedLists reads them from either place.

#include <QList>
#include <QString>
#include <QStringList>

#include "host/store/tablestructure.h"

namespace records {

// File names of the catalogue tables, in the working directory.
inline const QString kMainTable = QStringLiteral("TAVOMAIN.DB");
inline const QString kManufacturerTable = QStringLiteral("TAVOMANU.DB");
inline const QString kKeywordTable = QStringLiteral("TAVOKEYS.DB");
inline const QString kNameTable = QStringLiteral("TAVONAME.DB");
inline const QString kManufacturerList = QStringLiteral("MANULIST.DB");
inline const QString kKeywordList = QStringLiteral("KEYWORDS.DB");
inline const QString kItemTypeList = QStringLiteral("ITEMTYPE.DB");
inline const QString kCounterTable = QStringLiteral("AUTONUM.DB");

// File names of the work-table templates; in the working directory they are empty
// templates, under ":PRIV:" each user's own copies.
inline const QString kCandidateTable = QStringLiteral("SRCHTEMP.DB");
inline const QString kAnswerTable = QStringLiteral("SRCHTMP2.DB");
inline const QString kHitTable = QStringLiteral("SRCHHITS.DB");
inline const QString kPassTable = QStringLiteral("SRCHHIT2.DB");
inline const QString kPrintTable = QStringLiteral("ONERECRD.DB");

struct TableDefinition {
  QString fileName;  // as created: upper case with ".DB"
  host::TableStructure structure;
};

// The 16 fields of the main table in order (ID first), without a key.
QList<host::FieldDef> mainTableFields();

// The main table: its 16 fields, keyed uniquely by ID (records in ID order).
host::TableStructure mainTableStructure();

// The eight catalogue tables, in the order main, details (manufacturers, keywords,
// names), lookup lists (manufacturers, keywords, item types), counter:
//   TAVOMAIN  main fields          Unique ID
//   TAVOMANU  ID, MfgAbbrev A2     Index ID (a document may have many entries)
//   TAVOKEYS  ID, KeyWord A40      Index ID
//   TAVONAME  ID, Name A50         Index ID
//   MANULIST  ManuAbbrev A2, ManuName A45   Unique ManuAbbrev
//   KEYWORDS  KeyWord A40          Unique KeyWord
//   ITEMTYPE  ItemType A40         Unique ItemType
//   AUTONUM   SequenceNo Long Integer, no key (one record: the next ID to hand out)
QList<TableDefinition> catalogueTables();

// The main table's text fields that the record form shows on one line ("ItemType",
// "CaseNum", ...): a value of one takes no line break, however it comes in.
QStringList oneLineMainFields();

// The five work-table templates:
//   SRCHTEMP  main fields, Unique ID (a candidate set holds each document once)
//   SRCHTMP2  ID, no key (replaced whole by query answers)
//   SRCHHITS  ID, Index ID
//   SRCHHIT2  ID, Index ID (duplicates allowed: a pass may find a document twice)
//   ONERECRD  main fields, no key
QList<TableDefinition> workTableTemplates();

// Looks up one of the thirteen tables above by file name (any case, ".DB" optional);
// false when the name is none of them.
bool findTableDefinition(const QString& fileName, TableDefinition* definition);

// What a new catalogue's lookup lists start with, in this order: 23 item types for
// ITEMTYPE, 53 keywords for KEYWORDS, 5 manufacturers (code and name) for MANULIST.
struct SeedLists {
  QStringList itemTypes;
  QStringList keywords;
  QStringList manufacturerCodes;
  QStringList manufacturerNames;  // the name of each code, in the same order
};

// Reads itemtypes.txt, keywords.txt and manufacturers.txt from folder (":/data" in the
// executable, or a folder on disk). Each line is one entry as stored (a trailing
// carriage return is dropped, blank lines are skipped); a line of manufacturers.txt
// is the code, a tab and the name. False with a reason in *error
// when a file is missing or unreadable, or an entry does not fit its field.
bool readSeedLists(const QString& folder, SeedLists* lists, QString* error);

}  // namespace records
