#pragma once
// A folder's files into one .zip file and back, through minizip (ZIP64, so files
// over 4 GB fit). Only plain files directly in the folder are packed; unpacking
// takes only entries that are plain file names, so no entry can write outside the
// folder it unpacks into. Each entry's checksum is verified as it is unpacked.
// False returns say why in *error; what was partly written is the caller's to remove.

#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host {

// Packs the files (names in folder) into a new zip file at zipPath.
bool packFiles(const QString& folder, const QStringList& files, const QString& zipPath, Status* error);

// Unpacks every entry of zipPath into folder (which exists); *files gets their names.
bool unpackFiles(const QString& zipPath, const QString& folder, QStringList* files, Status* error);

}  // namespace host
