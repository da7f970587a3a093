#pragma once
// Help > User Guide: a window that shows the user's guide (guide.md, Markdown) with
// its screenshots, its links inside the guide followed in place and those outside
// opened by the desktop. The guide is read from the installed documentation
// (share/doc/quennet beside the program's bin/), or, run from a build of a clone, from
// the clone's docs/. Where neither holds it the window says where it looked.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

class GuideWindow : public QWidget {
  Q_OBJECT
 public:
  explicit GuideWindow(QWidget* parent);

  // The folders the guide is looked for in, in order.
  static QStringList guideFolders();
  // The guide's path, "" when no folder holds it.
  static QString guidePath();
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};
