#pragma once
// Where `quennet init` builds a catalogue before it puts it in place, so that an init
// killed part-way leaves no catalogue, whole or in part, in the folder it was given:
// - The folder does not exist: the catalogue is built in ".NAME.quennet-init-PID"
//   beside it, which is renamed to NAME in one step at the end.
// - The folder exists (and holds no catalogue: init refuses one that does): the
//   catalogue is built in ".quennet-init-PID" inside it, and its files are moved out
//   into the folder at the end, each by a rename; none is written there before.
// A staging folder of an init that no longer runs is removed when init next runs for
// the same folder. The class owns its own staging folder: discard() removes it.

#include <QString>
#include <QStringList>

class InitStaging {
 public:
  // target: the absolute path of the folder the catalogue is for.
  explicit InitStaging(QString target);

  // Removes the staging folders, beside or inside target, of processes that no
  // longer run; returns their paths.
  QStringList removeAbandoned() const;

  // Makes the staging folder (and the folders above target that are missing). False
  // with a reason.
  bool make(QString* reason);
  QString path() const { return staging_; }

  // Puts every file of the staging folder into target, as the header says. False with
  // a reason; target is then as it was before.
  bool place(QString* reason);

  // Removes the staging folder with whatever it holds.
  void discard();

 private:
  QString target_;
  QString staging_;
  bool targetExisted_ = false;
};
