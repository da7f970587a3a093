#include "app/windowsink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/mainwindow.h"
#include "app/printedpdfbox.h"

void WindowSink::info(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WindowSink::notice(const QString& title, const QString& text) {
  noticeLine_ = QStringLiteral("%1: %2").arg(title, text.section(QLatin1Char('\n'), 0, 0));
  window_->showStatus(noticeLine_);
  if (!notice_) {
    notice_ = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, window_);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setModal(false);
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    // Shown beside the field, never given the focus: keys go on to the field.
    notice_->setAttribute(Qt::WA_ShowWithoutActivating);
    notice_->setFocusPolicy(Qt::NoFocus);
    // Dismissed: its line goes from the status line too, unless something was said since.
    QObject::connect(notice_, &QDialog::finished, window_, [this] {
      if (window_->statusText() == noticeLine_) window_->showStatus(QString());
    });
  } else {
    notice_->setWindowTitle(title);
    notice_->setText(text);
  }
  QWidget* typing = QApplication::focusWidget();
  notice_->show();
  if (typing) {
    typing->activateWindow();
    typing->setFocus();
  }
}

void WindowSink::status(const QString& text) { window_->showStatus(text); }

void WindowSink::printed(const QString& report, const QString& output) {
  window_->showStatus(QStringLiteral("%1 printed to %2").arg(report, output));
  // A PDF is offered to be opened or sent on to a printer.
  if (output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) offerPrintedPdf(window_, report, output);
}

QString WindowSink::ask(const QString& title, const QString& text, const QStringList& buttons,
                        const QString& defaultButton) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, window_);
  box.setTextFormat(Qt::PlainText);
  QAbstractButton* safe = nullptr;
  for (const QString& caption : buttons) {
    const bool isDefault = caption == defaultButton;
    QPushButton* button = box.addButton(caption, isDefault ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (isDefault) {
      safe = button;
      box.setDefaultButton(button);
    }
  }
  // The default button also answers Esc. This is set only when one of the captions equals
  // defaultButton.
  if (safe) box.setEscapeButton(safe);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // A box that ends without a clicked button counts as the default answer.
  if (!clicked) return defaultButton;
  return clicked->text();
}
