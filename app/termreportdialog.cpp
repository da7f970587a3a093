#include "app/termreportdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "host/messages/messages.h"
#include "host/transfer/termreportexport.h"

TermReportDialog::TermReportDialog(QWidget* parent)
    : QDialog(parent),
      queries_(new QPlainTextEdit(this)),
      table_(new QTableWidget(this)),
      said_(new QLabel(this)),
      export_(nullptr) {
  setObjectName(QStringLiteral("SearchTermReport"));
  setWindowTitle(QStringLiteral("Search Term Report"));
  queries_->setObjectName(QStringLiteral("Queries"));
  queries_->setPlaceholderText(
      QStringLiteral("One Find Anywhere query a line, such as:\nsilicone implant\n"
                     "\"breast implant\" w/10 rupture"));
  table_->setObjectName(QStringLiteral("Report"));
  table_->setColumnCount(int(host::searchTermHeader().size()));
  table_->setHorizontalHeaderLabels(host::searchTermHeader());
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  said_->setObjectName(QStringLiteral("ReportSaid"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* load = buttons->addButton(QStringLiteral("Load..."), QDialogButtonBox::ActionRole);
  load->setObjectName(QStringLiteral("Load"));
  QPushButton* run = buttons->addButton(QStringLiteral("Run"), QDialogButtonBox::ActionRole);
  run->setObjectName(QStringLiteral("Run"));
  export_ = buttons->addButton(QStringLiteral("Export..."), QDialogButtonBox::ActionRole);
  export_->setObjectName(QStringLiteral("Export"));
  export_->setEnabled(false);
  connect(load, &QPushButton::clicked, this, &TermReportDialog::load);
  connect(run, &QPushButton::clicked, this, &TermReportDialog::run);
  connect(export_, &QPushButton::clicked, this, &TermReportDialog::chooseExport);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A report stands for the queries it was made from: a change of them takes it away.
  connect(queries_, &QPlainTextEdit::textChanged, this, [this] {
    made_ = false;
    export_->setEnabled(false);
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Queries, one a line:"), this));
  layout->addWidget(queries_, 1);
  layout->addWidget(table_, 2);
  layout->addWidget(said_);
  layout->addWidget(buttons);
  resize(760, 560);
}

bool TermReportDialog::run() {
  host::SearchTermReport report;
  host::Status error;
  if (!host::makeSearchTermReport(host::searchTermLines(queries_->toPlainText()), &report, &error)) {
    table_->setRowCount(0);
    said_->setText(error.message());
    if (error.code() == host::StatusCode::Syntax) {
      // "Line 3: ... at column 14": the cursor goes to the fault.
      const QRegularExpressionMatch where =
          QRegularExpression(QStringLiteral("^Line (\\d+):.* column (\\d+)")).match(error.message());
      if (where.hasMatch()) {
        const QTextBlock block = queries_->document()->findBlockByNumber(where.captured(1).toInt() - 1);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                            qMin(where.captured(2).toInt() - 1, block.length() - 1));
        queries_->setTextCursor(cursor);
        queries_->setFocus();
      }
      host::msgInfo(QStringLiteral("ATTENTION"), error.message());
    } else {
      host::msgInfo(QStringLiteral("ERROR"),
                    QStringLiteral("Could Not Make\nthe search term report!\n%1").arg(error.message()));
    }
    return false;
  }
  showReport(report);
  return true;
}

void TermReportDialog::showReport(const host::SearchTermReport& report) {
  const QList<QStringList> rows = host::searchTermRows(report);
  table_->setRowCount(int(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < rows[row].size(); ++column) {
      auto* item = new QTableWidgetItem(rows[row][column]);
      if (column != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
  }
  table_->resizeColumnToContents(2);
  table_->resizeColumnToContents(3);
  said_->setText(QStringLiteral("%1 queries found %2 distinct documents").arg(report.lines.size()).arg(report.total));
  report_ = report;
  made_ = true;
  export_->setEnabled(true);
}

void TermReportDialog::load() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load Queries"), QString(),
                                                    QStringLiteral("Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("Could Not Read\n%1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  queries_->setPlainText(QString::fromUtf8(file.readAll()));
}

void TermReportDialog::chooseExport() {
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Search Term Report"), QString(),
                                              QStringLiteral("CSV files (*.csv);;Excel workbooks (*.xlsx)"));
  if (!path.isEmpty()) exportTo(path);
}

bool TermReportDialog::exportTo(const QString& path) {
  if (!made_) {
    host::msgInfo(QStringLiteral("ATTENTION"), QStringLiteral("Run the report first: there is none to export"));
    return false;
  }
  host::Status error;
  if (!host::writeSearchTermReport(path, report_, &error)) {
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could not export to %1:\n%2\nNo file was written.")
                                               .arg(QDir::toNativeSeparators(path), error.message()));
    return false;
  }
  said_->setText(QStringLiteral("The report was written to %1").arg(QDir::toNativeSeparators(path)));
  return true;
}
