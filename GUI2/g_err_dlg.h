// The wizard's two error dialogs, shown by the error handler through the
// shell (GUI thread only; the shell carries a worker's request over).
//
// dlg_error_ex: an internal error, after which the process ends. "Send bug"
// (the default) mails the text, "Copy to clipboard" copies it, "OK" closes;
// Esc and the close box do nothing. Results: ok_id, copy_id, send_id.
// dlg_error_continue: a recoverable error. "Continue" (the default; also Esc
// and the close box) or "Abort"; the check box "&Do not show this dialog
// box again" silences later reports when Continue is chosen.
#pragma once

#include <QDialog>

class QCheckBox;

class dlg_error_ex : public QDialog {
  Q_OBJECT
 public:
  static constexpr int ok_id = 1, copy_id = 1108, send_id = 1112;
  dlg_error_ex(const QString& text, QWidget* parent);
  QString text() const { return text_; }

 public slots:
  void reject() override {}  // closes only through its buttons

 private:
  void send_bug();
  QString text_;
};

class dlg_error_continue : public QDialog {
  Q_OBJECT
 public:
  static constexpr int abort_id = 1, continue_id = 2;
  dlg_error_continue(const QString& text, QWidget* parent);
  bool do_not_show() const { return do_not_show_; }

 public slots:
  void reject() override { done(continue_id); }

 private:
  bool do_not_show_ = false;
};
