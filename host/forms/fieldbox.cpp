#include "host/forms/fieldbox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>

#include "host/forms/formhost.h"
#include "host/forms/pagelayout.h"
#include "host/forms/zoom.h"

namespace host {

namespace {

// The edit area's frame, and the margin around the text of a several-lines field.
constexpr int kBorder = 1;
constexpr int kTextMargin = 1;

// A several-lines edit area that runs every insertion (a key, a paste) through the
// box's rule before it lands, since QPlainTextEdit has no validator of its own.
class RuledTextEdit : public QPlainTextEdit {
 public:
  using Rule = std::function<bool(QString* inserted, int removed, QString* reason)>;
  using Refusal = std::function<void(const QString& reason)>;
  RuledTextEdit(Rule rule, Refusal refusal, QWidget* parent)
      : QPlainTextEdit(parent), rule_(std::move(rule)), refusal_(std::move(refusal)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QStringLiteral("\n");
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (isReadOnly() || command || typed.isEmpty() || (!typed.at(0).isPrint() && typed != QLatin1String("\n"))) {
      QPlainTextEdit::keyPressEvent(event);
      return;
    }
    insertRuled(typed);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText()) insertRuled(source->text());
  }

 private:
  void insertRuled(QString text) {
    QString reason;
    const int removed = int(textCursor().selectedText().size());
    if (!rule_(&text, removed, &reason)) {
      refusal_(reason);
      if (text.isEmpty()) return;  // what fits of a paste still goes in
    }
    textCursor().insertText(text);
  }
  Rule rule_;
  Refusal refusal_;
};

}  // namespace

FieldBox::FieldBox(const FieldSpec& design, QWidget* page) : QWidget(page), spec_(design), picture_(design.picture) {
  setObjectName(design.name);
  if (!design.label.isEmpty()) {
    label_ = new QLabel(design.label, this);
    label_->setAlignment(design.multiline || design.labelAbove ? Qt::AlignLeft | Qt::AlignTop
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (design.pickList) {
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: what the user typed is what the field holds.
    combo_->setCompleter(nullptr);
    combo_->lineEdit()->setValidator(new PictureValidator(picture_, 0, combo_));
    combo_->addItems(design.entries);
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { emit edited(text); });
    connect(combo_, &QComboBox::activated, this, [this] { emit edited(combo_->currentText()); });
    connect(combo_->lineEdit(), &QLineEdit::inputRejected, this,
            [this] { refused(spec_.name + " refuses that character"); });
  } else if (design.multiline) {
    lines_ = new RuledTextEdit(
        [this](QString* inserted, int removed, QString* reason) {
          if (!picture_.apply(inserted, reason)) {
            if (reason) *reason = spec_.name + QLatin1Char(' ') + *reason;
            return false;
          }
          const int room = maxChars_ > 0 ? maxChars_ - int(lines_->toPlainText().size()) + removed : INT_MAX;
          if (inserted->size() > room) {
            inserted->truncate(qMax(0, room));
            if (reason) *reason = tooLongReason(spec_.name, maxChars_);
            return false;
          }
          return true;
        },
        [this](const QString& reason) { refused(reason); }, this);
    connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
      if (!showing_) emit edited(lines_->toPlainText());
    });
  } else {
    line_ = new QLineEdit(this);
    line_->setFrame(false);
    line_->setValidator(new PictureValidator(picture_, 0, line_));
    connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) { emit edited(text); });
    connect(line_, &QLineEdit::inputRejected, this, [this] {
      refused(maxChars_ > 0 && line_->text().size() >= maxChars_ ? tooLongReason(spec_.name, maxChars_)
                                                                 : spec_.name + " refuses that character");
    });
  }
  if (lines_) {
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->document()->setDocumentMargin(kTextMargin);
  }
  setEditable(!design.readOnly);
  layOut(1.0);
}

void FieldBox::layOut(double zoom) {
  setGeometry(scaledRect(spec_.rect, zoom));
  QRect editArea = rect();
  if (label_) {
    label_->setFont(formFont(spec_.labelFont, zoom));
    const QFontMetrics metrics(label_->font());
    if (spec_.labelAbove) {
      const int height = metrics.height() + 2;
      label_->setGeometry(0, 0, width(), height);
      editArea.setTop(height);
    } else {
      const int labelWidth = spec_.labelWidth >= 0 ? scaledLength(spec_.labelWidth, zoom)
                                                   : metrics.horizontalAdvance(spec_.label) + scaledLength(4, zoom);
      label_->setGeometry(0, 0, labelWidth, height());
      editArea.setLeft(labelWidth);
    }
  }
  editor()->setFont(formFont(spec_.valueFont, zoom));
  setEditArea(editArea);
}

void FieldBox::setEditArea(const QRect& area) {
  editArea_ = area;
  // A drop-down list draws its own frame around the list's button.
  const int border = combo_ ? 0 : kBorder;
  editor()->setGeometry(area.adjusted(border, border, -border, -border));
  update();
}

void FieldBox::paintEvent(QPaintEvent*) {
  // The edit area's frame: one thin line, so that the text keeps the room of the box.
  if (!editArea_.isValid() || combo_) return;
  QPainter painter(this);
  painter.setPen(QColor(96, 96, 96));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(editArea_.adjusted(0, 0, -1, -1));
}

QRect FieldBox::labelArea() const { return label_ ? labelTextRect(*label_) : QRect(); }

QWidget* FieldBox::editor() const {
  if (combo_) return combo_;
  if (lines_) return lines_;
  return line_;
}

QString FieldBox::text() const {
  if (combo_) return combo_->currentText();
  if (lines_) return lines_->toPlainText();
  return line_->text();
}

void FieldBox::showText(const QString& text) {
  showing_ = true;
  if (combo_) {
    combo_->setEditText(text);
  } else if (lines_) {
    if (lines_->toPlainText() != text) lines_->setPlainText(text);
  } else {
    line_->setText(text);
    line_->setCursorPosition(0);
  }
  showing_ = false;
}

bool FieldBox::accepts(QString* text, QString* reason) const {
  QString why;
  if (!picture_.apply(text, &why)) {
    if (reason) *reason = spec_.name + QLatin1Char(' ') + why;
    return false;
  }
  if (maxChars_ > 0 && text->size() > maxChars_) {
    if (reason) *reason = tooLongReason(spec_.name, maxChars_);
    return false;
  }
  return true;
}

bool FieldBox::setText(const QString& text, QString* reason) {
  QString value = text;
  if (!accepts(&value, reason)) return false;
  showText(value);
  emit edited(value);
  return true;
}

bool FieldBox::typeText(const QString& text, QString* reason) {
  if (!isEditable()) {
    if (reason) *reason = spec_.name + " is display only";
    return false;
  }
  QString held;
  QString firstReason;
  for (const QChar c : text) {
    QString candidate = held + c;
    QString why;
    if (accepts(&candidate, &why)) {
      held = candidate;
    } else if (firstReason.isEmpty()) {
      firstReason = why;
    }
  }
  showText(held);
  emit edited(held);
  if (!firstReason.isEmpty()) {
    if (reason) *reason = firstReason;
    return false;
  }
  return true;
}

void FieldBox::setMaxChars(int count) {
  maxChars_ = count;
  if (line_) {
    line_->setMaxLength(count > 0 ? count : 32767);
    delete line_->validator();
    line_->setValidator(new PictureValidator(picture_, count, line_));
  }
  if (combo_) {
    delete combo_->lineEdit()->validator();
    combo_->lineEdit()->setValidator(new PictureValidator(picture_, count, combo_));
  }
}

void FieldBox::setEditable(bool editable) {
  const bool on = editable && !spec_.readOnly;
  if (line_) line_->setReadOnly(!on);
  if (lines_) lines_->setReadOnly(!on);
  if (combo_) {
    combo_->lineEdit()->setReadOnly(!on);
    combo_->setEnabled(on);
  }
}

bool FieldBox::isEditable() const {
  if (line_) return !line_->isReadOnly();
  if (lines_) return !lines_->isReadOnly();
  return combo_->isEnabled();
}

void FieldBox::setEntries(const QStringList& entries) {
  if (!combo_) return;
  const QString current = combo_->currentText();
  showing_ = true;
  combo_->clear();
  combo_->addItems(entries);
  combo_->setCurrentIndex(-1);
  combo_->setEditText(current);
  showing_ = false;
}

QStringList FieldBox::entries() const {
  QStringList list;
  if (!combo_) return list;
  for (int i = 0; i < combo_->count(); ++i) list.append(combo_->itemText(i));
  return list;
}

void FieldBox::refused(const QString& reason) {
  if (FormHost* host = formHost()) host->hint(reason);
}

}  // namespace host
