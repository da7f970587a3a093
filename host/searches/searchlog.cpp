#include "host/searches/searchlog.h"

#include "host/messages/messages.h"
#include "host/searches/searchdigest.h"
#include "host/store/lockholder.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"

namespace host {

namespace {

constexpr int kInsertTries = 20;  // others logging at the same moment take numbers too

QString textOf(const tCursor& cursor, const char* field) { return cursor.fieldValue(QLatin1String(field)).toString(); }

}  // namespace

bool SearchLog::fail(const Status& error) {
  error_ = error;
  return false;
}

QString SearchLog::failureText(const Status& error) {
  return QStringLiteral("The search log could not be written: %1").arg(error.message());
}

bool SearchLog::record(SearchKind kind, const QString& text, const QList<qint64>& ids, qint64 count) {
  error_ = Status();
  Status made;
  if (!ensureSearchTable(kSearchLogTable, &made)) return fail(made);
  tCursor log;
  if (!log.open(kSearchLogTable) || !log.edit()) return fail(log.lastError());
  if (!checkSearchTable(log.structure(), kSearchLogTable, &made)) return fail(made);
  const LockHolder& me = LockHolder::self();
  for (int attempt = 0; attempt < kInsertTries; ++attempt) {
    const bool empty = log.isEmpty();
    if (!empty && !log.lastError().isOk()) return fail(log.lastError());
    if (!empty && !log.end()) return fail(log.lastError());
    const qint64 next = empty ? 1 : log.fieldValue(QStringLiteral("SeqNo")).toLongLong() + 1;
    const bool filled = log.insertRecord() && log.setFieldValue(QStringLiteral("SeqNo"), next) &&
                        log.setFieldValue(QStringLiteral("User"), me.user.left(64)) &&
                        log.setFieldValue(QStringLiteral("Machine"), me.host.left(64)) &&
                        log.setFieldValue(QStringLiteral("Time"), searchTimeNow()) &&
                        log.setFieldValue(QStringLiteral("Kind"), searchKindCode(kind)) &&
                        log.setFieldValue(QStringLiteral("Search"), text) &&
                        log.setFieldValue(QStringLiteral("Found"), count) &&
                        log.setFieldValue(QStringLiteral("Digest"), searchDigest(ids));
    if (filled && log.updateRecord()) return log.close() || fail(log.lastError());
    const Status refused = log.lastError();
    log.cancelRecord();
    if (refused.code() != StatusCode::KeyViolation) return fail(refused);
  }
  return fail(Status(StatusCode::Conflict, QStringLiteral("no free sequence number after %1 tries").arg(kInsertTries)));
}

bool SearchLog::recordOrSay(SearchKind kind, const QString& text, const QList<qint64>& ids, qint64 count) {
  if (record(kind, text, ids, count)) return true;
  message(failureText(error_));
  return false;
}

bool SearchLog::entries(qint64 limit, QList<SearchLogEntry>* out) {
  error_ = Status();
  out->clear();
  Table table(kSearchLogTable);
  if (!table.exists()) return true;
  tCursor log;
  if (!log.open(kSearchLogTable)) return fail(log.lastError());
  Status wrong;
  if (!checkSearchTable(log.structure(), kSearchLogTable, &wrong)) return fail(wrong);
  const bool empty = log.isEmpty();
  if (!empty && !log.lastError().isOk()) return fail(log.lastError());
  if (empty) return true;
  if (!log.end()) return fail(log.lastError());
  do {
    SearchLogEntry entry;
    entry.sequence = log.fieldValue(QStringLiteral("SeqNo")).toLongLong();
    entry.user = textOf(log, "User");
    entry.machine = textOf(log, "Machine");
    entry.time = textOf(log, "Time");
    searchKindFromCode(textOf(log, "Kind"), &entry.kind);
    entry.text = textOf(log, "Search");
    entry.found = log.fieldValue(QStringLiteral("Found")).toLongLong();
    entry.digest = textOf(log, "Digest");
    out->append(entry);
    if (limit > 0 && out->size() >= limit) return true;
    if (log.recNo() <= 1) return log.lastError().isOk() || fail(log.lastError());
  } while (log.priorRecord());
  return fail(log.lastError());
}

}  // namespace host
