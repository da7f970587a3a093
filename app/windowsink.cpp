#include "app/windowsink.h"

#include <QMessageBox>

#include "app/mainwindow.h"

void WindowSink::info(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WindowSink::status(const QString& text) { window_->showStatus(text); }

void WindowSink::printed(const QString& report, const QString& output) {
  window_->showStatus(QStringLiteral("%1 printed to %2").arg(report, output));
}
