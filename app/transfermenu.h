#pragma once
// The window's entries that move a catalogue's data in and out, on its File menu:
//   Export...              the records the record form shows (the whole catalogue, or
//                          the documents found after Find) to a CSV or XLSX file
//   Import Documents...    a CSV file into the catalogue (importdialog.h)
//   Back Up Catalogue...   every catalogue table into a new folder or .zip file
// Each asks for its file, then does its work and says in a box what it did, or why
// it did nothing. The dialogs are window-modal and do not block the event loop.

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

class TransferMenu : public QObject {
  Q_OBJECT
 public:
  // Adds the entries to file (before its last separator, when it has one); the
  // window owns what it adds.
  TransferMenu(QWidget* window, QMenu* file);

  // What the entries do once the user chose the file; *message is what the box says.
  bool exportView(const QString& path, QString* message);
  bool backUp(const QString& destination, QString* message);

 private:
  void exportDialog();
  void importDialog();
  void backupDialog();
  // A save dialog for title; chosen hears the path and the name filter picked.
  void askForFile(const QString& title, const QString& suggested, const QString& filters, QFileDialog::Options options,
                  const std::function<void(QString, QString)>& chosen);
  // The box that says what an entry did (object name "TransferResult").
  void tell(bool ok, const QString& title, const QString& message);

  QWidget* window_;
};

void addTransferEntries(QWidget* window, QMenu* file);
