#include "app/cataloguedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "host/tables/storechoice.h"

CatalogueDialog::CatalogueDialog(Purpose purpose, QWidget* parent)
    : QDialog(parent), purpose_(purpose), place_(new QLineEdit(this)), buttons_(new QDialogButtonBox(this)) {
  const bool making = purpose == Purpose::New;
  setObjectName(making ? QStringLiteral("NewCatalogueDialog") : QStringLiteral("OpenCatalogueDialog"));
  setWindowTitle(making ? QStringLiteral("New Catalogue") : QStringLiteral("Open Catalogue"));
  place_->setObjectName(QStringLiteral("CataloguePlace"));
  place_->setMinimumWidth(420);
  place_->setPlaceholderText(QStringLiteral("a folder, or postgresql://HOST/DATABASE"));
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  browse->setObjectName(QStringLiteral("BrowseFolder"));
  connect(browse, &QPushButton::clicked, this, &CatalogueDialog::browse);
  auto* row = new QHBoxLayout;
  row->addWidget(place_, 1);
  row->addWidget(browse);

  auto* form = new QFormLayout;
  auto* label = new QLabel(QStringLiteral("&Catalogue:"), this);
  label->setBuddy(place_);
  form->addRow(label, row);
  auto* note = new QLabel(making ? QStringLiteral("A new folder (or an empty one), or a server target whose "
                                                  "database holds no catalogue yet.")
                                 : QStringLiteral("A folder that holds a catalogue, or a server target."),
                          this);
  note->setWordWrap(true);
  form->addRow(QString(), note);
  if (making) {
    demo_ = new QCheckBox(QStringLiteral("With &demo documents:"), this);
    demo_->setObjectName(QStringLiteral("WithDemo"));
    demoCount_ = new QSpinBox(this);
    demoCount_->setObjectName(QStringLiteral("DemoCount"));
    demoCount_->setRange(1, 1000000);
    demoCount_->setValue(200);
    demoCount_->setEnabled(false);
    connect(demo_, &QCheckBox::toggled, demoCount_, &QWidget::setEnabled);
    form->addRow(demo_, demoCount_);
  }
  buttons_->addButton(making ? QStringLiteral("&Make") : QStringLiteral("&Open"), QDialogButtonBox::AcceptRole);
  buttons_->addButton(QDialogButtonBox::Cancel);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(place_, &QLineEdit::textChanged, this, &CatalogueDialog::updateOk);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons_);
  updateOk();
}

QString CatalogueDialog::catalogue() const { return place_->text().trimmed(); }
void CatalogueDialog::setCatalogue(const QString& catalogue) { place_->setText(catalogue); }

int CatalogueDialog::demoCount() const { return demo_ && demo_->isChecked() ? demoCount_->value() : 0; }

void CatalogueDialog::setDemoCount(int count) {
  if (!demo_) return;
  demo_->setChecked(count > 0);
  if (count > 0) demoCount_->setValue(count);
}

void CatalogueDialog::browse() {
  const QString start = host::isServerCatalogue(catalogue()) ? QString() : catalogue();
  const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), start);
  if (!folder.isEmpty()) place_->setText(QDir::toNativeSeparators(folder));
}

void CatalogueDialog::updateOk() {
  for (QAbstractButton* button : buttons_->buttons()) {
    if (buttons_->buttonRole(button) == QDialogButtonBox::AcceptRole) button->setEnabled(!catalogue().isEmpty());
  }
}
