#pragma once
// Whole-table operations by name: copy, emptiness, existence, creation, and the
// set-wise operations that fill a table from others in one statement.
//
// The set-wise operations (emptyWhole, appendField, replaceByField,
// appendDatedWithin, appendMatchingKeys) read their inputs in one read transaction, so they see one
// state of each input, with what cursors of this process have posted; they append
// in one write transaction, and on a private work table without waiting for the
// disk. On failure the target is as it was and lastError() says why. Records the
// target refuses (a second equal value under a unique key) are left out, as a
// cursor's refused post would be.

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "host/status.h"
#include "host/store/store.h"
#include "host/store/tablestructure.h"

namespace host {

class Table {
 public:
  explicit Table(QString name);
  ~Table();

  // Copies this table whole (structure, key, records) onto target, replacing a
  // target that exists. The target is never left half-written: it is either the
  // old target or the complete copy. False when this table is missing or the target
  // cannot be written.
  bool copy(const QString& targetName);
  // As copy, but onto a private work table the copy is made only when a connection
  // other than the set-wise operations below and the query engine opens the target
  // (a cursor, a write, a copy of it); until then those read this table in the
  // target's place (the folder store: deferredcopies.h). A shared target is copied at
  // once.
  bool copyDeferred(const QString& targetName);
  // On the target of copyDeferred: true while its copy is still deferred and no
  // other connection has written the source since, so whatever read the source in
  // its place read what the copy holds.
  bool deferredSourceUnchanged() const;
  // Makes the copy this table stands for now (none pending: true).
  bool makeDeferredCopy();
  // True when the table holds no record. False when it holds one, and also when it
  // cannot be told (a missing or unreadable table): lastError() then says why, so a
  // failure is never taken for "no records".
  bool isEmpty();
  bool exists() const;
  // The number of records, in *records; false when the table cannot be read.
  bool recordCount(qint64* records);
  // Creates the table with this structure; false when it exists already.
  bool create(const TableStructure& structure);
  // Reads the structure; false when the table is missing or damaged.
  bool structure(TableStructure* out);

  // Deletes every record. A private work table that has grown large is replaced by
  // an empty file of the same structure, which costs nothing per record.
  bool emptyWhole();

  // Appends to target, in this table's record order, the value of `field` of every
  // record, into target's field of the same name.
  bool appendField(const QString& targetName, const QString& field, qint64* appended = nullptr);
  // As emptyWhole on target, then appendField; a private work table gets a new file
  // filled in one go, without a log, that replaces the old one when complete.
  bool replaceByField(const QString& targetName, const QString& field, qint64* appended = nullptr);

  // The stored parts of a record's date and how they are read: none when the year
  // is blank or not above 0; 1 January when the month is blank or not above 0;
  // else month/day/year with a day blank or not above 0 read as 1. Years 1..99 read
  // as 1901..1999, three or four digits as they stand, more make no date; parts
  // that name no calendar day (month 13, 30 February) make no date.
  using DateFields = host::DateFields;  // year, month, day
  // Appends to target (a table of the same fields, by position), in this table's
  // record order, every record whose date lies within first..last, both included.
  bool appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first, const QDate& last,
                         qint64* appended = nullptr);

  // How an entry is compared with a value: both case-folded over all of Unicode and
  // normalized to NFC (as host::sameText and host::containsText), then equal, or the
  // entry holds the value as it stands ("." and ".." plain characters).
  using TextMatch = host::TextMatch;  // Equal, Contains
  // Appends to target's keyField, for each value in turn, for each record of this
  // table in record order (skipping a blank keyField), for each record of detail in
  // record order whose keyField equals it and whose entryField matches the value:
  // the keyField's value.
  bool appendMatchingKeys(const QString& targetName, const QString& keyField, const QString& detailName,
                          const QString& entryField, const QStringList& values, TextMatch match,
                          qint64* appended = nullptr);

  Status lastError() const;
  // After a failed set-wise operation: the table it could not use, by the name given
  // (this one, an input or the target), and whether writing it failed (else reading:
  // it is missing, damaged, or cannot be opened).
  QString failedTable() const;
  bool failedWriting() const;

 private:
  std::unique_ptr<StoreTable> impl_;  // the session's store's operations on this table
};

}  // namespace host
