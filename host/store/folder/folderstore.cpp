#include "host/store/folder/folderstore.h"

#include "host/store/folder/internal/cursorimpl.h"
#include "host/store/folder/internal/folderdetaillookup.h"
#include "host/store/folder/internal/folderdialect.h"
#include "host/store/folder/internal/folderkeyprobe.h"
#include "host/store/folder/internal/folderfulltext.h"
#include "host/store/folder/internal/folderqueryrun.h"
#include "host/store/folder/internal/foldertable.h"
#include "host/store/folder/internal/foldertablehealth.h"
#include "host/store/folder/internal/foldertablewriter.h"
#include "host/store/folder/internal/linkeddelete.h"

namespace host {

std::unique_ptr<StoreCursor> FolderStore::newCursor() { return std::make_unique<CursorImpl>(); }

// FolderTable looks its name up again in each operation, so the object may be made before the
// table itself exists.
std::unique_ptr<StoreTable> FolderStore::table(const QString& name) { return std::make_unique<FolderTable>(name); }

std::unique_ptr<StoreLinkedDelete> FolderStore::linkedDelete(const QString& masterTable,
                                                             const QVector<QVariant>& record,
                                                             const QList<LinkedRecords>& linked) {
  return std::make_unique<FolderLinkedDelete>(masterTable, record, linked);
}

// Needs only the master table's name, not an object from linkedDelete().
bool FolderStore::finishInterruptedDeletes(const QString& masterTable, Status* error) {
  return FolderLinkedDelete::finishInterrupted(masterTable, error);
}

std::unique_ptr<StoreTableWriter> FolderStore::tableWriter() { return std::make_unique<FolderTableWriter>(); }

bool FolderStore::checkTable(const QString& name, Status* why) { return FolderTableHealth::check(name, why); }

void FolderStore::checkTablesAhead(const QStringList& names) { FolderTableHealth::checkAhead(names); }

void FolderStore::checkTablesInBackground(const QStringList& names) { FolderTableHealth::checkInBackground(names); }

bool FolderStore::checkAndReportTable(const QString& name, Status* why) {
  return FolderTableHealth::checkAndReport(name, why);
}

// Takes no names, unlike the checks, so a caller cannot use it to forget a single table.
void FolderStore::forgetTableChecks() { FolderTableHealth::forget(); }

// The lookup comes unopened: its open() names the table and the two fields and has to succeed
// before values are asked for.
std::unique_ptr<StoreDetailLookup> FolderStore::detailLookup() { return std::make_unique<FolderDetailLookup>(); }

// Also unopened; used() and highest() run statements that its open() prepares.
std::unique_ptr<StoreKeyProbe> FolderStore::keyProbe() { return std::make_unique<FolderKeyProbe>(); }

// Inputs are numbered from 0 within each run, so a schema name such as input0 has no meaning in
// another run.
std::unique_ptr<StoreQueryRun> FolderStore::queryRun() { return std::make_unique<FolderQueryRun>(); }

std::unique_ptr<StoreFullText> FolderStore::fullText() { return std::make_unique<FolderFullText>(); }

// The dialect is one shared static object, so the reference does not depend on this store's
// lifetime.
const SqlDialect& FolderStore::dialect() const { return FolderDialect::instance(); }

}  // namespace host
