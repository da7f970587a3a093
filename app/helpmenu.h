#pragma once
// The window's Help menu: User Guide (guidewindow.h; F1), Keyboard Shortcuts
// (shortcutlist.h) and About Quennet, which names Quennet's version, the Qt, SQLite
// and PostgreSQL client versions it runs on, and where the catalogue and the private
// folder are. Each window is opened once and brought forward when asked for again.

#include <QObject>
#include <QString>
#include <functional>

class GuideWindow;
class QDialog;
class QMainWindow;

class HelpMenu : public QObject {
  Q_OBJECT
 public:
  // catalogueOpen tells whether a catalogue is open (About says so when none is).
  HelpMenu(QMainWindow* window, std::function<bool()> catalogueOpen);

  GuideWindow* showGuide();
  QDialog* showShortcuts();
  QDialog* showAbout();
  // What About Quennet says, one fact a line.
  QString aboutText() const;

 private:
  QMainWindow* window_;
  std::function<bool()> catalogueOpen_;
};
