// The stop window: the only window of the program started with the argument "stop". Its
// button deletes the stop-signal file, which ends the running script of the workbench;
// the window closes itself once the file is gone.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTimer;

namespace tavrel {

class StopWindow : public QDialog {
  Q_OBJECT

 public:
  // `signalFile` is the file-system path of the stop-signal file.
  explicit StopWindow(QString signalFile, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Stop();
  void CheckSignalFile();

  QString signalFile_;
  QPushButton* stopButton_ = nullptr;
  QTimer* clock_ = nullptr;
};

}  // namespace tavrel
