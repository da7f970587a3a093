#pragma once
// Staging: the name a backup, a restore or an export is made under beside its
// destination before it is renamed into place, and the clean-up of the staging that a
// process killed part-way left there.
//
// A staging name says its kind, the machine and the process that made it:
// "DEST.part-HOST-PID" (a backup's folder), "DEST.part-HOST-PID.zip" (a backup's
// archive), "OUT.xlsx.part-HOST-PID" (a workbook), "FOLDER.unpack-HOST-PID" (a
// restore's unpacked archive). Before it stages, an operation removes the staging of
// its own kind beside the same destination whose process no longer runs on this
// machine, as a lock of such a process keeps nobody out (lockholder.h), and reports
// each one it removed. Staging of a live process, or of another machine (a network
// folder that several machines write), is left alone and reported as such; so is a
// name without a machine (of a Quennet that did not write one) unless the folder is
// on a local disk, which only this machine writes.

#include <QString>
#include <QStringList>

namespace host {

struct StagingKind {
  QString word;    // "part", "unpack"
  QString ending;  // after the process id: "" or ".zip"
  bool folder;     // a folder (else a file)
};

// This process's staging of kind for destination: "DEST.part-HOST-PID.zip".
QString stagingPath(const QString& destination, const StagingKind& kind);

// Removes the staging of each kind beside destination that a process of this machine
// that no longer runs left. Returns a line for each staging it removed ("Removed
// ..., left by a backup that stopped part-way") or left alone and why; what names
// the operation ("a backup", "an export").
QStringList clearDeadStaging(const QString& destination, const QList<StagingKind>& kinds, const QString& what);

}  // namespace host
