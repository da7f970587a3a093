#pragma once
// Copies of a shared table onto a private work table that wait until they are
// needed (Table::copyDeferred). The search copies the main table onto its candidate
// table and then only reads it, by set-wise operations and the query engine, which
// can read the main table in its place: the copy, a third of a search without a
// date range at 100 000 documents, is then never made. The target is made empty with
// the source's structure at once; the store (serverstore.h: resolve) makes the copy
// when anything else opens the target (a cursor, a write, a bulk writer, a linked
// delete), and forgets it when the target is emptied, replaced or dropped first.
//
// Whether the source changed since the deferral is told by its change log: every
// write to a shared table, by any connection, logs an entry with a higher number.

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace host::server {

class DeferredCopies {
 public:
  struct Pending {
    QString sourceName;  // as a module names it
    quint32 sourceOid = 0;
    qint64 logSeq = 0;  // the source's newest change-log number at the deferral
  };

  void defer(quint32 target, const Pending& pending) { pending_.insert(target, pending); }
  // The copy pending onto the target (by oid); null when none.
  const Pending* find(quint32 target) const {
    const auto it = pending_.constFind(target);
    return it == pending_.constEnd() ? nullptr : &it.value();
  }
  void forget(quint32 target) { pending_.remove(target); }

 private:
  QHash<quint32, Pending> pending_;
};

}  // namespace host::server
