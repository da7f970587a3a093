/*
 * Builds the small wait window and updates its text while a run occupies the event loop.
 * showWaitText finds the field through the form handle by the name the constructor gave it, so the
 * two must agree.
 */
#include "search/procwait.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

#include "host/forms/geometry.h"

namespace search {

ProcWaitForm::ProcWaitForm() : host::Form(QStringLiteral("ProcWait.FDL")) {
  setPage(host::inchesSize(4.2, 1.2), QColor(192, 192, 192));
  setTitle(QStringLiteral("Please Wait"));
  host::FieldSpec message;
  message.name = QStringLiteral("WAITMESSAGE");
  message.rect = host::inches(0.2, 0.2, 3.8, 0.32);
  message.readOnly = true;
  message.valueFont = {QStringLiteral("Arial"), 10, true};
  addField(message);
  // Range 0..0: an indicator that moves without claiming how far the run has got.
  auto* busy = new QProgressBar(page());
  busy->setObjectName(QStringLiteral("BusyIndicator"));
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setGeometry(host::inches(0.2, 0.7, 3.8, 0.22));
}

void showWaitText(host::FormHandle& waitForm, const QString& text) {
  if (!waitForm.isOpen()) return;
  waitForm.object(QStringLiteral("WAITMESSAGE")).setValue(text);
  // repaint draws at once; update would merely queue a paint event.
  if (QWidget* page = waitForm.form()->page()) page->window()->repaint();
  // Lets queued paint and timer events through between steps, which keeps the busy bar moving.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace search
