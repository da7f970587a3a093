#include "host/forms/masterdeletion.h"

#include "host/forms/formruntime.h"
#include "host/forms/masterview.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/messages/messages.h"
#include "host/tables/linkeddelete.h"

namespace host {

namespace {

// "a", "a and b", "a, b and c".
QString joinedNames(const QStringList& names) {
  if (names.size() < 2) return names.value(0);
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// How the question names the record: by its key, or by its position when the table
// has none.
QString recordKey(const MasterView& master, const QVector<QVariant>& record) {
  const TableStructure& structure = master.structure();
  if (structure.keyKind == KeyKind::None || structure.keyFieldCount < 1) return QString::number(master.position());
  QStringList parts;
  for (int i = 0; i < structure.keyFieldCount && i < record.size(); ++i) parts << displayText(record[i]);
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QString deletionQuestion(const QString& recordName, const QString& key, qint64 count, const QStringList& entryNames) {
  if (entryNames.isEmpty()) return QStringLiteral("Delete %1 %2?").arg(recordName, key);
  return QStringLiteral("Delete %1 %2 and its %3 %4 entries?")
      .arg(recordName, key)
      .arg(count)
      .arg(joinedNames(entryNames));
}

bool deleteMasterRecord(FormRuntime& runtime) {
  if (!runtime.canDeleteMasterRecord()) return false;
  MasterView& master = *runtime.master();
  const QVector<QVariant> record = master.record();
  QList<LinkedRecords> linked;
  QStringList entryNames;
  QList<TableFrame*> linkedFrames;
  for (TableFrame* frame : runtime.frames()) {
    const TableFrameSpec& design = frame->design();
    if (design.linkField.isEmpty()) continue;
    linkedFrames.append(frame);
    const int field = master.structure().fieldIndex(design.linkField);
    linked.append({design.table, design.linkField, field >= 0 ? record.value(field) : QVariant()});
    const QString entry = design.entryName.isEmpty() ? design.name : design.entryName;
    if (!entryNames.contains(entry)) entryNames.append(entry);
  }

  LinkedDelete deletion(master.tableName(), record, linked);
  qint64 count = 0;
  if (!deletion.check(&count)) {
    msgInfo(QStringLiteral("ERROR"), deletion.lastError().message());
    // A record another user changed is shown as it now stands, unless the user has
    // typed into it.
    if (deletion.lastError().code() == StatusCode::NotFound && !master.hasPending()) master.reload();
    return false;
  }
  const QString yes = QStringLiteral("Yes");
  const QString no = QStringLiteral("No");
  const QString question = deletionQuestion(runtime.recordName(), recordKey(master, record), count, entryNames);
  if (ask(QStringLiteral("ATTENTION"), question, {yes, no}, no) != yes) return false;

  // What the user typed into the record or its rows goes with it, and so do the
  // locks his typing took.
  for (TableFrame* frame : linkedFrames) frame->frameModel()->cancelPending();
  master.cancel();
  const bool deleted = deletion.run();
  if (!deleted) msgInfo(QStringLiteral("ERROR"), deletion.lastError().message());
  master.reload();
  return deleted;
}

}  // namespace host
