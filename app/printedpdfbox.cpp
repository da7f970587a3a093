#include "app/printedpdfbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

#include "host/reports/report.h"

QMessageBox* offerPrintedPdf(QWidget* parent, const QString& report, const QString& path) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QStringLiteral("Printed"),
                      QStringLiteral("%1 was printed to the PDF file\n%2").arg(report, QDir::toNativeSeparators(path)),
                      QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("PrintedPdf"));
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  QPushButton* open = box->addButton(QStringLiteral("Open"), QMessageBox::ActionRole);
  QPushButton* print = box->addButton(QStringLiteral("Print..."), QMessageBox::ActionRole);
  QPushButton* close = box->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
  box->setEscapeButton(close);
  box->setDefaultButton(open);
  QObject::connect(open, &QPushButton::clicked, box, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
  QObject::connect(print, &QPushButton::clicked, box, [parent] { printLastReportOnPrinter(parent); });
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
