// What the window shows of the catalogue it works on: its title names the catalogue
// (the folder, or the server target and schema, never a password) and the form in
// front; a detail list of the record form whose table is damaged shows why in place
// of its rows, not an empty grid.

#include <QDir>
#include <QFile>
#include <QLabel>

#include "host/forms/tableframe.h"
#include "host/tables/tablehealth.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

class CatalogueShownTest : public WindowTest {
 protected:
  bool onServer() const { return !serverSchemas_.isEmpty(); }
  static QLabel* failureOf(host::Form& form, const char* frame) {
    auto* grid = form.page()->findChild<host::TableFrame*>(QString::fromLatin1(frame));
    return grid ? grid->findChild<QLabel*>(QStringLiteral("FrameFailure")) : nullptr;
  }
};

TEST_F(CatalogueShownTest, TheWindowTitleNamesTheCatalogueAndTheFormInFront) {
  const QString catalogue = onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER").trimmed()
                                       : QDir::toNativeSeparators(folder_.filePath(QStringLiteral("catalogue")));
  const QString before = window_->windowTitle();
  EXPECT_TRUE(before.startsWith(QStringLiteral("Quennet - ") + catalogue)) << before.toStdString();
  if (onServer()) {
    EXPECT_TRUE(before.contains(QStringLiteral(", schema "))) << before.toStdString();
  }
  EXPECT_FALSE(before.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << before.toStdString();

  openForm(QStringLiteral("XavDesk.FDL"));  // fills the window
  settle();
  const QString shown = window_->windowTitle();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Quennet - ") + catalogue)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Document Record"))) << shown.toStdString();
}

TEST_F(CatalogueShownTest, ADetailListWhoseTableIsDamagedShowsTheFailureInPlaceOfItsRows) {
  if (onServer()) GTEST_SKIP() << "a case about the folder store's files";
  const QString names = folder_.filePath(QStringLiteral("catalogue/TAVONAME.DB"));
  ASSERT_TRUE(QFile::remove(names));
  QFile garbled(names);
  ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
  garbled.write(QByteArray(30000, 'x'));
  garbled.close();
  host::TableHealth::forget();

  host::Form& desk = openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  QLabel* failure = failureOf(desk, "TAVONAME");
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->isVisible());
  EXPECT_TRUE(failure->text().contains(QStringLiteral("Table TAVONAME.DB is damaged")))
      << failure->text().toStdString();
  EXPECT_TRUE(failure->text().contains(QStringLiteral("quennet init NEWFOLDER --from BACKUP")))
      << failure->text().toStdString();
  // The lists whose tables are whole show their rows.
  for (const char* whole : {"TAVOMANU", "TAVOKEYS"}) {
    QLabel* none = failureOf(desk, whole);
    EXPECT_TRUE(!none || !none->isVisible()) << whole;
  }
  desk.nextRecord();
  settle();
  EXPECT_TRUE(failure->isVisible());
}

}  // namespace
}  // namespace windowtest
