#include "host/transfer/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "host/session.h"
#include "host/store/folder/foldertablefile.h"
#include "host/store/lockholder.h"
#include "host/tables/storechoice.h"
#include "host/transfer/staging.h"
#include "host/transfer/writefailure.h"
#include "host/transfer/ziparchive.h"

namespace host {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What this process works in beside a destination before anything is put in place.
const StagingKind kPartFolder{QStringLiteral("part"), QString(), true};
const StagingKind kPartZip{QStringLiteral("part"), QStringLiteral(".zip"), false};
const StagingKind kUnpackFolder{QStringLiteral("unpack"), QString(), true};

// True when nothing stands at path, or only an empty folder (which is removed).
bool makeRoomFor(const QString& path) {
  // Hidden and system entries count as content here, so a folder that merely looks empty is kept
  // and the answer is false. The empty folder has to go because the caller renames its work folder
  // to this very name.
  const QFileInfo info(path);
  if (!info.exists()) return true;
  return info.isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) &&
         QDir().rmdir(path);
}

}  // namespace

// Copies in the order of the list, which the caller must have put right, and stops at the first
// table that fails. Copies already made then stay in the folder to; removing them is the caller's
// task.
bool CatalogueBackup::copyTables(const QString& from, const QStringList& tables, const QString& to) {
  for (const QString& name : tables) {
    const QString source = QDir(from).filePath(name);
    FolderTableFile db;
    Status status;
    if (!db.open(source, false, &status))
      return fail(StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name, status.message()));
    // The structure is not used further on. Reading it makes a file that opens but cannot be read
    // as a table stop the copy here, with its name in the message.
    TableStructure structure;
    if (!db.readStructure(&structure, &status))
      return fail(StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name, status.message()));
    const QString target = QDir(to).filePath(name);
    if (!db.copyTo(target, &status))
      return fail(StatusCode::Io, QStringLiteral("Cannot copy %1: %2").arg(name, status.message()));
    // Count and counter are read from the copy, not the source: other users may add records
    // meanwhile, and the manifest has to describe what was really copied. Opening the copy also
    // shows that it can be read.
    FolderTableFile copy;
    qint64 records = 0;
    if (!copy.open(target, true, &status) || !copy.countRecords(&records))
      return fail(StatusCode::Io, QStringLiteral("Cannot read the copy of %1").arg(name));
    manifest_.tables.append({name, records});
    // Both names go through canonicalTableName(), so the name on disk need not be spelled as in
    // the layout. For tables other than the counter the test ends here and no number is read.
    if (Session::canonicalTableName(name) == Session::canonicalTableName(layout_.counterTable) &&
        !copy.readFirstNumber(layout_.counterField, &manifest_.counter))
      return fail(StatusCode::Io, QStringLiteral("The counter %1 holds no number").arg(name));
  }
  return true;
}

bool CatalogueBackup::make(const QString& catalogueFolder, const QString& destination) {
  error_ = {};
  manifest_ = BackupManifest();
  notes_.clear();
  // The session's folder is then only the program's own (forms, report templates):
  // a copy of it would be no backup of the catalogue at all.
  if (sessionOnServer())
    return fail(StatusCode::WrongMode,
                QStringLiteral("The catalogue is on a PostgreSQL server (%1). Quennet's backup copies the table files "
                               "of a catalogue folder and cannot back up a server catalogue: back it up with pg_dump "
                               "(docs/server-store.md, \"Backing up\"), or copy it into a folder with "
                               "quennet migrate --from CATALOGUE --to FOLDER")
                    .arg(serverCatalogue()));
  const QString folder = QFileInfo(catalogueFolder).absoluteFilePath();
  const QString target = QFileInfo(destination).absoluteFilePath();
  if (!QFileInfo(folder).isDir())
    return fail(StatusCode::NotFound, QStringLiteral("There is no folder %1").arg(native(folder)));
  if (QFileInfo::exists(target) && (isZipName(target) || !QFileInfo(target).isDir() ||
                                    !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
    return fail(StatusCode::Io,
                QStringLiteral("%1 exists already: a backup goes into a new folder or .zip file").arg(native(target)));

  // The order of copying: everything else, then the main table, then the counter.
  QStringList tables;
  QString mainFile, counterFile;
  for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    if (entry.endsWith(QStringLiteral(".rdl"), Qt::CaseInsensitive)) manifest_.files << entry;
    if (!entry.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) continue;
    const QString canonical = Session::canonicalTableName(entry);
    if (canonical == Session::canonicalTableName(layout_.mainTable)) {
      mainFile = entry;
    } else if (canonical == Session::canonicalTableName(layout_.counterTable)) {
      counterFile = entry;
    } else {
      tables << entry;
    }
  }
  if (mainFile.isEmpty() || counterFile.isEmpty())
    return fail(StatusCode::NotFound,
                QStringLiteral("%1 holds no catalogue (no %2)")
                    .arg(native(folder),
                         Session::canonicalTableName(mainFile.isEmpty() ? layout_.mainTable : layout_.counterTable)));
  tables << mainFile << counterFile;

  notes_ = clearDeadStaging(target, {kPartFolder, kPartZip}, QStringLiteral("a backup"));
  const QString work = stagingPath(target, kPartFolder);
  QDir(work).removeRecursively();
  if (!QDir().mkpath(work)) return fail(StatusCode::Io, QStringLiteral("Cannot make the folder %1").arg(native(work)));
  manifest_.made = QDateTime::currentDateTime();
  manifest_.user = LockHolder::self().user;
  manifest_.host = QSysInfo::machineHostName();
  manifest_.catalogueFolder = native(folder);
  manifest_.counterTable = counterFile;
  manifest_.counterField = layout_.counterField;
  bool ok = copyTables(folder, tables, work);
  for (int i = 0; ok && i < manifest_.files.size(); ++i) {
    if (!QFile::copy(QDir(folder).filePath(manifest_.files[i]), QDir(work).filePath(manifest_.files[i])))
      ok = fail(StatusCode::Io, QStringLiteral("Cannot copy %1").arg(manifest_.files[i]));
  }
  if (ok) {
    QFile file(QDir(work).filePath(BackupManifest::kFileName));
    ok = (file.open(QIODevice::WriteOnly) && file.write(manifest_.toJson()) >= 0 && file.flush()) ||
         fail(StatusCode::Io, QStringLiteral("Cannot write %1: %2")
                                  .arg(file.fileName(), writeFailureReason(file.fileName(), file.errorString())));
  }
  if (ok && isZipName(target)) {
    const QString zip = stagingPath(target, kPartZip);
    QStringList names;
    for (const BackupManifest::Table& table : manifest_.tables) names << table.file;
    names << manifest_.files << BackupManifest::kFileName;
    ok = packFiles(work, names, zip, &error_) &&
         (QFile::rename(zip, target) || fail(StatusCode::Io, QStringLiteral("Cannot write %1").arg(native(target))));
    QFile::remove(zip);
  } else if (ok) {
    ok = (makeRoomFor(target) && QDir().rename(work, target)) ||
         fail(StatusCode::Io, QStringLiteral("Cannot make the folder %1").arg(native(target)));
  }
  if (QFileInfo::exists(work)) QDir(work).removeRecursively();
  return ok;
}

// Expects manifest_ to be read already. The names are tested first because the later steps join
// them to the folder's path, and the cheap look for required tables comes before any table is
// opened.
bool CatalogueBackup::checkAgainstManifest(const QString& folder, const QStringList& requiredTables) {
  QStringList names = manifest_.files;
  for (const BackupManifest::Table& table : manifest_.tables) names << table.file;
  for (const QString& name : names) {
    // Only files of the backup's own folder: a name with a path could reach outside it.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
      return fail(StatusCode::InvalidValue,
                  QStringLiteral("The manifest names \"%1\", which is no file of a backup").arg(name));
  }
  QStringList present;
  for (const BackupManifest::Table& table : manifest_.tables) present << Session::canonicalTableName(table.file);
  for (const QString& required : requiredTables) {
    if (!present.contains(Session::canonicalTableName(required)))
      return fail(StatusCode::NotFound,
                  QStringLiteral("The backup holds no %1").arg(Session::canonicalTableName(required)));
  }
  for (const BackupManifest::Table& table : manifest_.tables) {
    FolderTableFile db;
    Status status;
    qint64 records = -1;
    const QString path = QDir(folder).filePath(table.file);
    if (!db.open(path, true, &status) || !db.countRecords(&records))
      return fail(StatusCode::Io, QStringLiteral("The backup's %1 cannot be read").arg(table.file));
    if (!db.passesQuickCheck())
      return fail(StatusCode::Io, QStringLiteral("The backup's %1 is damaged").arg(table.file));
    // fromJson() gives -1 to a table entry without a record count, so such an entry fails here
    // even for an empty table.
    if (records != table.records)
      return fail(StatusCode::Io, QStringLiteral("The backup's %1 holds %2 records, its manifest says %3")
                                      .arg(table.file)
                                      .arg(records)
                                      .arg(table.records));
    qint64 counter = 0;
    if (table.file == manifest_.counterTable &&
        (!db.readFirstNumber(manifest_.counterField, &counter) || counter != manifest_.counter))
      return fail(StatusCode::Io, QStringLiteral("The backup's counter %1 holds %2, its manifest says %3")
                                      .arg(table.file)
                                      .arg(counter)
                                      .arg(manifest_.counter));
  }
  return true;
}

bool CatalogueBackup::restore(const QString& backup, const QString& folder, const QStringList& requiredTables) {
  error_ = {};
  manifest_ = BackupManifest();
  notes_.clear();
  const QString target = QFileInfo(folder).absoluteFilePath();
  const QFileInfo source(backup);
  if (!source.exists()) return fail(StatusCode::NotFound, QStringLiteral("There is no backup %1").arg(native(backup)));
  if (QFileInfo::exists(target) &&
      (!QFileInfo(target).isDir() || !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
    return fail(StatusCode::Io,
                QStringLiteral("%1 exists already and is not empty: a backup is restored into a new folder")
                    .arg(native(target)));

  QString from = source.absoluteFilePath();
  notes_ = clearDeadStaging(target, {kUnpackFolder, kPartFolder}, QStringLiteral("a restore"));
  const QString unpacked = stagingPath(target, kUnpackFolder);
  const QString work = stagingPath(target, kPartFolder);
  auto cleanUp = [&] {
    QDir(unpacked).removeRecursively();
    QDir(work).removeRecursively();
  };
  cleanUp();
  if (!source.isDir()) {
    QStringList files;
    if (!QDir().mkpath(unpacked) || !unpackFiles(from, unpacked, &files, &error_)) {
      cleanUp();
      return false;
    }
    from = unpacked;
  }
  QFile manifestFile(QDir(from).filePath(BackupManifest::kFileName));
  QString reason;
  if (!manifestFile.open(QIODevice::ReadOnly)) {
    cleanUp();
    return fail(
        StatusCode::NotFound,
        QStringLiteral("%1 is no catalogue backup: it has no %2").arg(native(backup), BackupManifest::kFileName));
  }
  if (!BackupManifest::fromJson(manifestFile.readAll(), &manifest_, &reason)) {
    cleanUp();
    return fail(StatusCode::InvalidValue, reason);
  }
  if (!checkAgainstManifest(from, requiredTables)) {
    cleanUp();
    return false;
  }
  // The copies get change logs of their own: the restored folder is a new catalogue.
  const BackupManifest read = manifest_;
  QStringList tables;
  for (const BackupManifest::Table& table : read.tables) tables << table.file;
  bool ok = QDir().mkpath(work) || fail(StatusCode::Io, QStringLiteral("Cannot make the folder %1").arg(native(work)));
  manifest_ = BackupManifest();
  ok = ok && copyTables(from, tables, work);
  manifest_ = read;
  for (int i = 0; ok && i < read.files.size(); ++i) {
    if (!QFile::copy(QDir(from).filePath(read.files[i]), QDir(work).filePath(read.files[i])))
      ok = fail(StatusCode::Io, QStringLiteral("Cannot copy %1").arg(read.files[i]));
  }
  ok = ok && (((makeRoomFor(target) || !QFileInfo::exists(target)) && QDir().rename(work, target)) ||
              fail(StatusCode::Io, QStringLiteral("Cannot make the folder %1").arg(native(target))));
  cleanUp();
  return ok;
}

}  // namespace host
