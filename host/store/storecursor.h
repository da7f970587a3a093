#pragma once
// The cursor engine a store supplies: what tCursor (host/tables/tcursor.h) asks of
// it. tCursor's contract is this one, with field indexes from 0 here and from 1 in
// tCursor; every operation that tCursor documents behaves as documented there, on
// every store. One engine serves one tCursor, on the thread that opened it.
//
// Operations return bool (false with the reason in lastError()) or a value with
// lastError() telling a failure apart from an answer; no exception leaves an engine.
// A store keeps whatever it needs to know when other users changed the table (the
// folder store: PRAGMA data_version and the table's change log) and shows their
// changes at the engine's next operation.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

// Field name -> criterion text, as tCursor::setGenFilter takes it.
using GenFilter = QMap<QString, QString>;

class StoreCursor {
 public:
  virtual ~StoreCursor() = default;

  // Opens the table by the name a module gives (alias, ":PRIV:" for the user's
  // private tables); an open table is closed first.
  virtual bool open(const QString& tableName) = 0;
  virtual bool close() = 0;
  virtual bool isOpen() const = 0;
  virtual const QString& tableName() const = 0;
  virtual const TableStructure& structure() const = 0;

  virtual bool edit() = 0;
  virtual bool endEdit() = 0;
  virtual bool isEdit() const = 0;
  virtual bool checkWritable() = 0;

  virtual bool empty() = 0;
  virtual bool isEmpty() = 0;
  virtual qint64 nRecords() = 0;

  virtual bool insertRecord() = 0;
  virtual bool updateRecord() = 0;
  virtual bool cancelRecord() = 0;
  virtual bool hasPendingRecord() const = 0;
  virtual bool deleteRecord() = 0;

  virtual QVariant fieldValue(int index) const = 0;
  // -1, with NotFound kept, when the table has no such field.
  virtual int fieldIndex(const QString& name) const = 0;
  virtual bool setFieldValue(int index, const QVariant& value) = 0;
  // The current record (or the pending new one) whole, for copyRecord of another
  // engine; false when there is none.
  virtual bool recordValues(QVariantList* values) const = 0;
  virtual bool copyRecord(const StoreCursor& other) = 0;

  virtual bool home() = 0;
  virtual bool end() = 0;
  virtual bool nextRecord() = 0;
  virtual bool priorRecord() = 0;
  virtual bool atLast() = 0;
  virtual qint64 recNo() = 0;
  virtual bool moveToRecord(qint64 recordNumber) = 0;

  // next: from the record after the current one, in record order.
  virtual bool locate(int index, const QVariant& value, bool next) = 0;
  virtual bool scan(const std::function<bool()>& body) = 0;

  virtual bool orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) = 0;
  virtual bool orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) = 0;

  // Record locks hold across processes and name their holder (user and machine)
  // when they refuse; a lock ends at the latest when its holder ends.
  virtual bool lockRecord() = 0;
  virtual bool unlockRecord() = 0;

  virtual bool setGenFilter(const GenFilter& filter) = 0;
  virtual const GenFilter& genFilter() const = 0;

  // True, with WrongMode kept, while a scan of this engine runs: the operations a
  // scan body may not use ask this first.
  virtual bool refusedInScan(const char* operation) const = 0;

  virtual const Status& lastError() const = 0;
};

}  // namespace host
