// dlg_animation: the small modal dialog shown while the wizard connects
// ("Connecting to Oracle server. Please wait...", or a text of the caller's),
// with a ring of dots that
// turns every 500 ms through eight frames. The worker that connects closes
// it through finish(), from any thread: the close is queued to the GUI
// thread, so a finish that comes before the dialog runs still closes it as
// soon as it runs. GUI thread otherwise.
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

class dlg_animation : public QDialog {
  Q_OBJECT
 public:
  static constexpr int frames = 8;
  static constexpr int interval_ms = 500;
  explicit dlg_animation(QWidget* parent);
  // In place of "Connecting to Oracle server. Please wait...".
  void set_text(const QString& text);

  // Any thread: ends the dialog (result 0).
  void finish();
  int frame() const { return frame_; }

 public slots:
  void reject() override {}  // only the worker closes it

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void advance();
  QLabel* icon_;
  QLabel* text_;
  QTimer timer_;
  int frame_ = -1;
};
