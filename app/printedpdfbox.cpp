#include "app/printedpdfbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "host/reports/report.h"

QMessageBox* offerPrintedPdf(QWidget* parent, const QString& report, const QString& path) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QStringLiteral("Printed"),
                      QStringLiteral("%1 was printed to the PDF file\n%2").arg(report, QDir::toNativeSeparators(path)),
                      QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("PrintedPdf"));
  box->setTextFormat(Qt::PlainText);
  box->setModal(false);
  QPushButton* open = box->addButton(QStringLiteral("Open"), QMessageBox::ActionRole);
  QPushButton* print = box->addButton(QStringLiteral("Print..."), QMessageBox::ActionRole);
  QPushButton* close = box->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
  box->setEscapeButton(close);
  box->setDefaultButton(open);
  // Every button closes the box; what it does runs once the box is gone, on the
  // window, so the print dialog does not stand over a box that is closing.
  QObject::connect(box, &QDialog::finished, parent, [parent, box, open, print, path] {
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked == open)
      QTimer::singleShot(0, parent, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    else if (clicked == print)
      QTimer::singleShot(0, parent, [parent] { printLastReportOnPrinter(parent); });
    box->deleteLater();
  });
  box->show();
  return box;
}

bool printLastReportOnPrinter(QWidget* parent) {
  const QString html = host::lastPrintedReportHtml();
  if (html.isEmpty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print"));
  if (dialog.exec() != QDialog::Accepted) return false;
  QTextDocument document;
  document.setHtml(html);
  document.print(&printer);
  return printer.printerState() != QPrinter::Error;
}
