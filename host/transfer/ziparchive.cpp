#include "host/transfer/ziparchive.h"

#include <unzip.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "host/transfer/writefailure.h"

namespace host {

namespace {

constexpr qint64 kBlock = 1 << 20;

Status zipFailure(const QString& what, const QString& path) {
  return {StatusCode::Io, QStringLiteral("%1 %2").arg(what, QDir::toNativeSeparators(path))};
}

// A file of the archive or the archive itself could not be written, and why.
Status writeFailure(const QString& what, const QString& path) {
  const QString reason = writeFailureReason(path, QString());
  return {StatusCode::Io, QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason)};
}

zip_fileinfo entryInfo(const QFileInfo& file) {
  zip_fileinfo info{};
  const QDateTime time = file.lastModified();
  info.tmz_date.tm_sec = uInt(time.time().second());
  info.tmz_date.tm_min = uInt(time.time().minute());
  info.tmz_date.tm_hour = uInt(time.time().hour());
  info.tmz_date.tm_mday = uInt(time.date().day());
  // minizip counts months from 0 and QDate from 1, so March goes in as 2.
  info.tmz_date.tm_mon = uInt(time.date().month() - 1);
  info.tmz_date.tm_year = uInt(time.date().year());
  // The upper 16 bits hold the Unix mode, here read and write for the owner and read for others.
  info.external_fa = 0644u << 16;
  return info;
}

bool packOne(zipFile zip, const QDir& folder, const QString& name, QByteArray* buffer, Status* error) {
  QFile file(folder.filePath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = zipFailure(QStringLiteral("Cannot read"), file.fileName());
    return false;
  }
  const zip_fileinfo info = entryInfo(QFileInfo(file));
  if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_SPEED, 1) != ZIP_OK) {
    *error = zipFailure(QStringLiteral("Cannot pack"), file.fileName());
    return false;
  }
  bool ok = true;
  while (ok && !file.atEnd()) {
    const qint64 read = file.read(buffer->data(), kBlock);
    ok = read >= 0 && zipWriteInFileInZip(zip, buffer->constData(), unsigned(read)) == ZIP_OK;
  }
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  if (!ok) *error = writeFailure(QStringLiteral("Cannot pack"), file.fileName());
  return ok;
}

// A name that unpacks inside the folder: no folders, no "..", not hidden by a path.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

bool unpackOne(unzFile zip, const QDir& folder, const QString& name, QByteArray* buffer, Status* error) {
  QFile out(folder.filePath(name));
  if (!out.open(QIODevice::WriteOnly)) {
    *error = writeFailure(QStringLiteral("Cannot write"), out.fileName());
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    *error = zipFailure(QStringLiteral("Cannot unpack"), name);
    return false;
  }
  int read = 0;
  bool ok = true;
  while (ok && (read = unzReadCurrentFile(zip, buffer->data(), unsigned(kBlock))) > 0)
    ok = out.write(buffer->constData(), read) == read;
  // Closing checks the entry's checksum.
  const bool sound = unzCloseCurrentFile(zip) == UNZ_OK && read == 0;
  if (!ok || !sound || !out.flush()) {
    *error = ok ? zipFailure(QStringLiteral("Damaged entry in the zip file:"), name)
                : writeFailure(QStringLiteral("Cannot write"), name);
    return false;
  }
  return true;
}

}  // namespace

bool packFiles(const QString& folder, const QStringList& files, const QString& zipPath, Status* error) {
  zipFile zip = zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
  if (!zip) {
    *error = writeFailure(QStringLiteral("Cannot make"), zipPath);
    return false;
  }
  QByteArray buffer(kBlock, Qt::Uninitialized);
  bool ok = true;
  for (const QString& name : files) {
    ok = packOne(zip, QDir(folder), name, &buffer, error);
    if (!ok) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK && ok) {
    *error = writeFailure(QStringLiteral("Cannot write"), zipPath);
    ok = false;
  }
  return ok;
}

bool unpackFiles(const QString& zipPath, const QString& folder, QStringList* files, Status* error) {
  files->clear();
  unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
  if (!zip) {
    *error = zipFailure(QStringLiteral("Not a zip file that can be read:"), zipPath);
    return false;
  }
  QByteArray buffer(kBlock, Qt::Uninitialized);
  bool ok = true;
  for (int result = unzGoToFirstFile(zip); ok && result == UNZ_OK; result = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      *error = zipFailure(QStringLiteral("Damaged zip file"), zipPath);
      ok = false;
      break;
    }
    const QString entry = QString::fromUtf8(name);
    if (!isPlainName(entry)) {
      *error = {StatusCode::InvalidValue,
                QStringLiteral("The zip file holds \"%1\", which is no file of a catalogue backup").arg(entry)};
      ok = false;
      break;
    }
    ok = unpackOne(zip, QDir(folder), entry, &buffer, error);
    // Listed only once fully written, so after a failure the file that was being unpacked may be
    // in the folder without being in *files.
    if (ok) files->append(entry);
  }
  unzClose(zip);
  return ok;
}

}  // namespace host
