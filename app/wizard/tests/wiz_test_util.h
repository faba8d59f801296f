// Helpers of the wizard's tests: one QApplication (offscreen) with the
// logger and error handler the program builds, a watcher that answers the
// modal dialogs the wizard shows, waiting on conditions, generated dumps.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>

class QAbstractButton;
class QWidget;

namespace wiz_test {

// Builds the application and the process-wide objects once.
void ensure_app();

// The process's error handler as at start: not silent, no context (a run
// that was aborted leaves its table and record behind).
void reset_error_handler();

// Processes events until `done` holds; false after `timeout_ms`.
bool wait_for(const std::function<bool()>& done, int timeout_ms = 120000);

// A child button of `w` by object name, or by its text without '&'.
QAbstractButton* button(QWidget* w, const QString& name_or_text);

// Answers every modal dialog while it lives. The handler gets each new one
// (not the connect animation); when it returns false, the default answer
// is given: a message box's default button, "Continue", a file dialog's
// Cancel. Every dialog is recorded as "<title>|<text>".
class modal_watcher {
 public:
  using handler = std::function<bool(QWidget*)>;
  explicit modal_watcher(handler h = {});
  ~modal_watcher();
  QStringList seen;
  handler answer;

 private:
  void poll();
  QTimer timer_;
  QPointer<QWidget> last_;
};

// The text of a message box or error dialog.
QString dialog_text(QWidget* w);

// Writes a dump with build/bin/dumpgen; returns its path.
std::string make_dump(const std::string& args, const std::string& name = "d.dmp");

}  // namespace wiz_test
