#include "app/guidewindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kGuide = QStringLiteral("guide.md");

// A heading's name as the guide's own links write it ("Searching: Find and Reset" is
// "#searching-find-and-reset"): lower case, letters, digits, "-" and "_" kept, blanks
// made "-".
QString headingAnchor(const QString& heading) {
  QString anchor;
  for (const QChar c : heading.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
      anchor += c;
    else if (c.isSpace())
      anchor += QLatin1Char('-');
  }
  return anchor;
}

// Markdown headings carry no anchors of their own: each gets its name, so that the
// guide's links within itself go to their sections.
void nameHeadings(QTextDocument* document) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 0) continue;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorNames({headingAnchor(block.text())});
    cursor.mergeCharFormat(anchor);
  }
}

}  // namespace

QStringList GuideWindow::guideFolders() {
  const QDir program(QCoreApplication::applicationDirPath());
  return {QDir::cleanPath(program.filePath(QStringLiteral("../share/doc/quennet"))),
          QStringLiteral(QUENNET_SOURCE_DOCS)};
}

QString GuideWindow::guidePath() {
  for (const QString& folder : guideFolders()) {
    const QString path = QDir(folder).filePath(kGuide);
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

GuideWindow::GuideWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("GuideWindow"));
  setWindowTitle(QStringLiteral("Quennet User Guide"));
  browser_->setObjectName(QStringLiteral("GuideText"));
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(900, 760);
  const QString path = guidePath();
  if (path.isEmpty()) {
    QStringList places;
    for (const QString& folder : guideFolders()) places << QDir::toNativeSeparators(folder);
    browser_->setPlainText(QStringLiteral("The user guide (%1) was not found. It was looked for in:\n%2")
                               .arg(kGuide, places.join(QLatin1Char('\n'))));
    return;
  }
  // The screenshots are named relative to the guide.
  browser_->setSearchPaths({QFileInfo(path).absolutePath()});
  browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
  nameHeadings(browser_->document());
}
