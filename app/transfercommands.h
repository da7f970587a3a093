#pragma once
// The commands that move a catalogue's data in and out, in this process:
//   quennet export [--workdir D] [--privdir P] [--ids-from-hits] [--format csv|xlsx] OUT
//   quennet import [--workdir D] FILE.csv [--dry-run] [--map FILE] [--skip-bad] [--add-to-lists]
//   quennet backup [--workdir D] DEST
// Each sets the session's folders, does its work and returns the exit status: 0 done,
// 1 refused or failed (the reason on err; for import the report on out), 2 for a
// command line it cannot do. Progress of more than 10 000 rows goes to err.

#include <QString>
#include <QTextStream>

struct TransferFolders {
  QString workDir;  // "" = the current folder
  QString privDir;  // "" = the per-user default
};

struct ExportCommandOptions {
  TransferFolders folders;
  QString output;
  QString format;  // "csv", "xlsx", or "" for the one OUT's name asks for
  bool idsFromHits = false;
};
int runExportCommand(const ExportCommandOptions& options, QTextStream& out, QTextStream& err);

struct ImportCommandOptions {
  TransferFolders folders;
  QString file;
  QString mapFile;
  bool dryRun = false;
  bool skipBad = false;
  bool addToLists = false;
};
int runImportCommand(const ImportCommandOptions& options, QTextStream& out, QTextStream& err);

int runBackupCommand(const TransferFolders& folders, const QString& destination, QTextStream& out, QTextStream& err);
