// The Help menu: the guide shown from the clone's docs with every screenshot it names
// loaded, the keyboard shortcuts read from the window's menus, and About naming the
// versions and where the catalogue and the private folder are.

#include <QDir>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "app/cataloguemenu.h"
#include "app/guidewindow.h"
#include "app/helpmenu.h"
#include "app/shortcutlist.h"
#include "host/session.h"
#include "host/tables/privatefolderclaim.h"
#include "host/tables/storechoice.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

using HelpMenuTest = WindowTest;

QStringList imagesOf(const QTextDocument& document, QStringList* anchors) {
  QStringList names;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat format = fragment.fragment().charFormat();
      if (format.isImageFormat()) names << format.toImageFormat().name();
      *anchors << format.anchorNames();
    }
  }
  return names;
}

TEST_F(HelpMenuTest, TheGuideShowsItsTextAndEveryScreenshotItNamesLoads) {
  GuideWindow* guide = window_->helpMenu()->showGuide();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  QTextBrowser* text = guide->browser();
  EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("A catalogue of your own")))
      << text->toPlainText().left(300).toStdString();
  QStringList anchors;
  const QStringList images = imagesOf(*text->document(), &anchors);
  EXPECT_GE(images.size(), 5);
  // The guide's links within itself reach their sections.
  for (const char* section : {"a-catalogue-of-your-own", "searching-find-and-reset", "the-help-menu"})
    EXPECT_TRUE(anchors.contains(QString::fromLatin1(section))) << section;
  for (const QString& name : images) {
    const QVariant data = text->loadResource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    if (data.typeId() == QMetaType::QByteArray)
      image.loadFromData(data.toByteArray());
    else
      image = data.value<QImage>();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
  }
  EXPECT_EQ(window_->helpMenu()->showGuide(), guide) << "asked again, the open guide comes forward";
  guide->close();
}

TEST_F(HelpMenuTest, KeyboardShortcutsComeFromTheMenusAndTheForms) {
  const QList<Shortcut> shortcuts = keyboardShortcuts(*window_);
  auto has = [&](const QString& keys, const QString& does) {
    for (const Shortcut& s : shortcuts)
      if (s.keys.contains(keys) && s.does == does) return true;
    return false;
  };
  EXPECT_TRUE(has(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText),
                  QStringLiteral("File > Open Catalogue...")));
  EXPECT_TRUE(has(QStringLiteral("Ctrl+Shift+F"), QStringLiteral("Edit > Find Anywhere...")));
  EXPECT_TRUE(has(QStringLiteral("Ctrl+Tab"), QStringLiteral("Window > Next Form")));
  EXPECT_TRUE(has(QStringLiteral("Esc"), QStringLiteral("Edit > Cancel Change")));
  EXPECT_TRUE(has(QStringLiteral("PgDown"), QStringLiteral("Edit > Next Document")));
  EXPECT_TRUE(has(QStringLiteral("Ins"), QStringLiteral("A form's list: a new row")));
}

TEST_F(HelpMenuTest, AboutNamesTheVersionsTheCatalogueAndThePrivateFolder) {
  QDialog* about = window_->helpMenu()->showAbout();
  ASSERT_NE(about, nullptr);
  const QString text = about->findChild<QLabel*>(QStringLiteral("AboutText"))->text();
  for (const QString& part :
       {QStringLiteral("Quennet 0."), QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("SQLite 3."), QStringLiteral("PostgreSQL client 1"),
        QStringLiteral("Catalogue: ") + host::sessionCatalogue(),
        QStringLiteral("Private folder: ") + QDir::toNativeSeparators(folder_.filePath(QStringLiteral("private")))}) {
    EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in\n" << text.toStdString();
  }
  about->close();
  ASSERT_TRUE(window_->catalogueMenu()->close());
  EXPECT_TRUE(window_->helpMenu()->aboutText().contains(QStringLiteral("Catalogue: none is open")));
  host::releasePrivateFolder();
}

}  // namespace
}  // namespace windowtest
