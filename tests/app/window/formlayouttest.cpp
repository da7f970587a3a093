// Every registered form as the user sees it, at 100 % and at every zoom step: no
// label's text runs under another object, no field's edit area runs under another
// object, and every text fits the box it stands in, measured with the fonts' own
// metrics and the style's own margins.

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include "host/forms/fieldbox.h"
#include "host/forms/formregistry.h"
#include "host/forms/tableframe.h"
#include "host/forms/zoom.h"
#include "host/tables/tcursor.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

// One thing drawn on the page, as the overlap pass in faults() sees it. A piece with mayOverlap is
// not itself tested, but the others are tested against it: a text that reaches into a button is
// reported, two buttons that cross are not.
struct Piece {
  QString name;
  QRect rect;       // page coordinates
  bool mayOverlap;  // a button, a grid, a box of the module's own: placed as given
};

// Where a label draws its text, in page coordinates (offset: the label's parent's place).
// Where a label's text is drawn in page coordinates (offset: the place of the label's
// parent): the glyphs' own bounding box, placed as the label aligns its line.
QRect textRect(const QLabel& label, QPoint offset) {
  const QFontMetrics metrics(label.font());
  const QString text = label.text();
  QRect drawn;
  // Wrapped text has no size until it is given a rectangle to flow in, so the metrics lay it out
  // inside the label's contents, with the label's own alignment.
  if (label.wordWrap() || text.contains(QLatin1Char('\n'))) {
    drawn = metrics.boundingRect(label.contentsRect(), int(label.alignment()) | Qt::TextWordWrap, text);
  } else {
    // A single line is placed by its full line size first. The glyph box is measured from the
    // baseline, so the ascent is added to reach it: with the line's top at 3 and an ascent of 12,
    // glyphs that start at -9 are drawn from 6.
    const QRect line =
        QStyle::alignedRect(Qt::LeftToRight, label.alignment(), metrics.size(0, text), label.contentsRect());
    drawn = metrics.boundingRect(text).translated(line.left(), line.top() + metrics.ascent());
  }
  // The label's position leads into its parent and offset from there to the page. Offset is zero
  // for a label directly on the page and the box's position for one inside a field box.
  return drawn.translated(label.pos() + offset);
}

// The room a line edit gives its text: the style's contents rect, less the margins
// QLineEdit keeps of its own (2 px at each side, 1 px above and below).
QSize textRoom(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  // An edit without a frame reports a line width of 0, so that the style takes no frame off the
  // room.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  // With no text margins set, contents of 100 x 20 leave 96 x 18 for the text.
  return contents.marginsRemoved(edit.textMargins()).marginsRemoved(QMargins(2, 1, 2, 1)).size();
}

// Measures one form as it stands at the moment of the call. The check* methods test each object by
// itself and add its pieces; faults() then compares the pieces with each other. It keeps only a
// reference, so the form must outlive it.
class FormLayoutCheck {
 public:
  explicit FormLayoutCheck(host::Form& form) : form_(form) {}

  // Faults found, one line each.
  QStringList faults() {
    pieces_.clear();
    faults_.clear();
    // Direct children only: the label and editor inside a field box have coordinates of their own
    // and are handled in checkField().
    const QList<QWidget*> children = form_.page()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
      // The exact class is compared, not the inheritance: QLabel also derives from QFrame and must
      // still reach the branches below.
      if (child->isHidden() || child->metaObject() == &QFrame::staticMetaObject) continue;  // a box behind objects
      if (auto* box = qobject_cast<host::FieldBox*>(child)) {
        checkField(*box);
      } else if (auto* label = qobject_cast<QLabel*>(child)) {
        const QRect text = textRect(*label, QPoint());
        if (!label->geometry().contains(text))
          fault(QStringLiteral("text \"%1\" does not fit its box").arg(label->text()));
        pieces_.append({QStringLiteral("text \"%1\"").arg(label->text()), text, false});
      } else if (auto* button = qobject_cast<QPushButton*>(child)) {
        checkButton(*button);
      } else if (auto* frame = qobject_cast<host::TableFrame*>(child)) {
        checkFrame(*frame);
      } else {
        pieces_.append({child->metaObject()->className(), child->geometry(), true});
      }
    }
    // Runs once all pieces are known, since a text may reach into a child listed after it. Two
    // crossing pieces that may not overlap give two lines, one from each side. Rectangles that
    // merely touch, such as x 0 to 9 and x 10 to 19, do not intersect.
    for (const Piece& piece : pieces_) {
      if (piece.mayOverlap) continue;
      for (const Piece& other : pieces_) {
        if (&other != &piece && piece.rect.intersects(other.rect))
          fault(QStringLiteral("%1 runs under %2").arg(piece.name, other.name));
      }
    }
    return faults_;
  }

 private:
  void fault(const QString& text) { faults_.append(form_.fileName() + QStringLiteral(": ") + text); }

  // Adds the label's text and the edit area as separate pieces, so a label that runs into its own
  // field is found as well.
  void checkField(host::FieldBox& box) {
    const QString name = box.objectName().isEmpty() ? QStringLiteral("(unnamed)") : box.objectName();
    if (auto* label = box.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
      const QRect text = textRect(*label, box.pos());
      // The text is in page coordinates, so the label's box is moved there too; the second test
      // stays within the field box's own coordinates.
      if (!label->geometry().translated(box.pos()).contains(text) || !box.rect().contains(label->geometry()))
        fault(QStringLiteral("the label of %1 does not fit its box").arg(name));
      pieces_.append({QStringLiteral("the label of ") + name, text, false});
    }
    QWidget* editor = box.editor();
    if (!box.rect().contains(editor->geometry()) || editor->width() <= 0)
      fault(QStringLiteral("the edit area of %1 leaves its box").arg(name));
    pieces_.append({QStringLiteral("the field ") + name, editor->geometry().translated(box.pos()), false});
    const QFontMetrics metrics(editor->font());
    if (auto* lines = qobject_cast<QPlainTextEdit*>(editor)) {
      const int margin = int(lines->document()->documentMargin());
      // The document keeps its margin above and below the text: a line spacing of 15 and a margin
      // of 4 need 38 px.
      if (lines->viewport()->height() < 2 * metrics.lineSpacing() + 2 * margin)
        fault(QStringLiteral("%1 does not show two lines").arg(name));
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    // A combo box that cannot be edited has no line edit, and a field of several lines is none
    // either; both end at the next line.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
    if (!line) return;
    const QSize room = textRoom(*line);
    if (metrics.height() > room.height())
      fault(QStringLiteral("a line of %1 is %2 px high, its edit area holds %3 px")
                .arg(name)
                .arg(metrics.height())
                .arg(room.height()));
    // A field of digits shows the most its picture takes.
    const QString picture = box.design().picture;
    // Each # counts as one digit, so a picture of {###} must have room for 888.
    if (picture.startsWith(QLatin1String("{#"))) {
      const QString widest(picture.count(QLatin1Char('#')), QLatin1Char('8'));
      if (metrics.horizontalAdvance(widest) > room.width())
        fault(QStringLiteral("%1 cannot show %2").arg(name, widest));
    }
  }

  void checkButton(QPushButton& button) {
    const QString name = QStringLiteral("the button \"%1\"").arg(button.text());
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QFontMetrics metrics(button.font());
    if (metrics.horizontalAdvance(button.text()) > contents.width() || metrics.height() > contents.height())
      fault(name + QStringLiteral(" does not hold its caption"));
    pieces_.append({name, button.geometry(), true});
  }

  // A heading may have several lines. Each must fit the column's width with the style's margin at
  // both sides, and together they must fit the header's height: three lines of 14 px need 42.
  void checkFrame(host::TableFrame& frame) {
    const QString name = QStringLiteral("the grid ") + frame.objectName();
    QHeaderView* header = frame.horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < frame.model()->columnCount(); ++column) {
      const QStringList lines = frame.model()->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
      for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) + 2 * margin > header->sectionSize(column))
          fault(QStringLiteral("%1: the heading \"%2\" does not fit its column").arg(name, line));
      }
      if (int(lines.size()) * metrics.height() > header->height())
        fault(QStringLiteral("%1: the heading of column %2 is too high").arg(name).arg(column + 1));
    }
    // The row height comes from the vertical header's default section size, so that is what the
    // grid's font is held against.
    if (QFontMetrics(frame.font()).height() > frame.verticalHeader()->defaultSectionSize())
      fault(name + QStringLiteral(": a row is lower than its text"));
    pieces_.append({name, frame.geometry(), true});
  }

  host::Form& form_;
  QList<Piece> pieces_;
  QStringList faults_;
};

// The lower bound on the names keeps the test from passing with an empty registry, where the loop
// would check nothing.
TEST_F(WindowTest, EveryFormsTextsFitAndRunUnderNothingAtEveryZoom) {
  const QStringList names = host::FormRegistry::instance().formNames();
  ASSERT_GE(names.size(), 8);
  for (const QString& name : names) {
    host::Form& form = openForm(name);
    settle();
    EXPECT_EQ(FormLayoutCheck(form).faults().join(QLatin1Char('\n')).toStdString(), "") << "at 100 %";
    // The form stays open while the zoom changes, and a new check measures it at each step.
    for (int percent : host::zoomSteps()) {
      host::setFormZoomPercent(percent);
      EXPECT_EQ(FormLayoutCheck(form).faults().join(QLatin1Char('\n')).toStdString(), "") << "at " << percent << " %";
    }
    // The zoom is global to the forms, so it goes back before the next one opens and is checked at
    // 100 %.
    host::setFormZoomPercent(100);
    ASSERT_TRUE(form.close());
    settle();
  }
}

TEST_F(WindowTest, AKeywordTooLongForItsListShowsWholeUnderThePointer) {
  const QString longest = QStringLiteral("ATYPICAL NEUROLOGICAL DISEASE SYNDROME");
  {
    // The block ends the cursor's life before the form opens. The keyword gets ID 1 because that
    // is the record the form shows first, as asserted below.
    host::tCursor keywords;
    ASSERT_TRUE(keywords.open(QStringLiteral("TAVOKEYS.DB")) && keywords.edit() && keywords.insertRecord());
    ASSERT_TRUE(keywords.setFieldValue(QStringLiteral("ID"), 1) &&
                keywords.setFieldValue(QStringLiteral("KeyWord"), longest) && keywords.close());
  }
  host::Form& desk = openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  ASSERT_EQ(desk.value(QStringLiteral("ID")).toLongLong(), 1);
  auto* grid = desk.page()->findChild<host::TableFrame*>(QStringLiteral("TAVOKEYS"));
  ASSERT_TRUE(grid);
  QModelIndex cell;
  for (int row = 0; row < grid->model()->rowCount(); ++row)
    if (grid->model()->index(row, 0).data().toString() == longest) cell = grid->model()->index(row, 0);
  ASSERT_TRUE(cell.isValid());
  const QRect place = grid->visualRect(cell);
  // Without this the test would prove nothing: the tool tip matters only where the cell is
  // narrower than the text.
  ASSERT_GT(QFontMetrics(grid->font()).horizontalAdvance(longest), place.width());  // it is cut short
  // visualRect() gives viewport coordinates, so the event goes to the viewport and not to the grid
  // itself.
  QHelpEvent pointer(QEvent::ToolTip, place.center(), grid->viewport()->mapToGlobal(place.center()));
  QApplication::sendEvent(grid->viewport(), &pointer);
  EXPECT_EQ(QToolTip::text().toStdString(), longest.toStdString());
  // The tool tip is shared by the whole application and would otherwise outlast this test.
  QToolTip::hideText();
}

}  // namespace
}  // namespace windowtest
