// View > Zoom In, Zoom Out and Actual Size scale every form as a whole, from the
// menu and from the keyboard, and the zoom is kept for the next session; the forms'
// windows are titled for a person.

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "app/viewzoom.h"
#include "host/forms/fieldbox.h"
#include "host/forms/formruntime.h"
#include "host/forms/geometry.h"
#include "host/forms/tableframe.h"
#include "host/forms/zoom.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

QAction* action(MainWindow& window, const char* name) {
  auto* found = window.findChild<QAction*>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Within a pixel of the rectangle at 100 % times zoom.
void expectScaled(const QRect& actual, const QRect& design, double zoom, const char* what) {
  EXPECT_NEAR(actual.x(), design.x() * zoom, 1.0) << what;
  EXPECT_NEAR(actual.y(), design.y() * zoom, 1.0) << what;
  EXPECT_NEAR(actual.width(), design.width() * zoom, 1.0) << what;
  EXPECT_NEAR(actual.height(), design.height() * zoom, 1.0) << what;
}

TEST_F(WindowTest, ZoomScalesPlacesSizesAndFontsTogetherAndIsKeptForTheNextSession) {
  host::Form& desk = openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  auto* court = desk.page()->findChild<host::FieldBox*>(QStringLiteral("Court"));
  auto* find = desk.page()->findChild<QPushButton*>(QStringLiteral("FindButton"));
  ASSERT_TRUE(court && find);
  // At 100 % every object stands where the form gives it, 96 px to the inch.
  const QRect courtDesign = host::twips(4297, 1818, 5288, 550);
  EXPECT_EQ(court->geometry(), courtDesign);
  EXPECT_EQ(find->geometry(), host::twips(6045, 705, 750, 390));
  const QSize pageDesign = desk.page()->size();
  const int valuePixels = court->editor()->font().pixelSize();
  const int captionPixels = find->font().pixelSize();

  action(*window_, "ZoomIn")->trigger();
  action(*window_, "ZoomIn")->trigger();
  ASSERT_EQ(host::formZoomPercent(), 125);
  expectScaled(court->geometry(), courtDesign, 1.25, "Court");
  expectScaled(find->geometry(), host::twips(6045, 705, 750, 390), 1.25, "Find");
  EXPECT_NEAR(desk.page()->width(), pageDesign.width() * 1.25, 1.0);
  EXPECT_NEAR(desk.page()->height(), pageDesign.height() * 1.25, 1.0);
  EXPECT_EQ(court->editor()->font().pixelSize(), valuePixels * 125 / 100);
  EXPECT_EQ(find->font().pixelSize(), captionPixels * 125 / 100);
  ASSERT_TRUE(desk.close());
  settle();

  // The next session draws at the kept zoom, forms opened later too.
  window_.reset();
  host::setFormZoomPercent(100);
  EXPECT_EQ(viewzoom::savedPercent(), 125);
  window_ = std::make_unique<MainWindow>();
  window_->show();
  EXPECT_EQ(host::formZoomPercent(), 125);
  host::Form& makers = openForm(QStringLiteral("Makers.FDL"));
  auto* grid = makers.page()->findChild<host::TableFrame*>(QStringLiteral("MANULIST"));
  ASSERT_TRUE(grid);
  expectScaled(grid->geometry(), host::inches(0.02, 0.56, 4.10, 2.34), 1.25, "MANULIST");
  EXPECT_NEAR(grid->columnWidth(1), host::inchesToPixels(3.03) * 1.25, 1.0);

  // Actual Size from the keyboard: the design again, and nothing kept.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  QTest::keyClick(focus, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(host::formZoomPercent(), 100);
  EXPECT_EQ(grid->geometry(), host::inches(0.02, 0.56, 4.10, 2.34));
  EXPECT_EQ(viewzoom::savedPercent(), 100);
  QTest::keyClick(focus, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(host::formZoomPercent(), 110);
  QTest::keyClick(focus, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(host::formZoomPercent(), host::zoomSteps().first());
  // Zoom Out stops at the smallest step.
  EXPECT_FALSE(action(*window_, "ZoomOut")->isEnabled());
}

TEST_F(WindowTest, FormWindowsAreTitledForAPerson) {
  const struct {
    const char* file;
    const char* title;
  } cases[] = {
      {"XAV.FDL", "Main Menu"},        {"XavDesk.FDL", "Document Record"},       {"Finder.FDL", "Search Criteria"},
      {"KindList.FDL", "Item Types"},  {"Makers.FDL", "Manufacturers"},          {"KeywEdit.FDL", "Keywords"},
      {"ProcWait.FDL", "Please Wait"}, {"Blank.FDL", "Quennet - Search Engine"},
  };
  for (const auto& entry : cases) {
    host::Form& form = openForm(QLatin1String(entry.file));
    EXPECT_EQ(form.runtime()->window()->windowTitle().toStdString(), entry.title) << entry.file;
    ASSERT_TRUE(form.close());
    settle();
  }
}

}  // namespace
}  // namespace windowtest
