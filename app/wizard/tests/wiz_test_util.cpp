/*
 * Sets up the process-wide Qt objects once and drives modal dialogs from a timer, so that a test
 * can call wizard code that blocks in a dialog's own event loop. ensure_app() has to run before
 * the rest, since widgets, timers and the error handler depend on it. The watcher polls the active
 * modal widget, offers it to the test's handler and otherwise presses a default, finding buttons
 * and texts through the same helpers the tests call.
 */
#include "app/wizard/tests/wiz_test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWizard>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "GUI2/g_anim.h"
#include "GUI2/g_err_dlg.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "testsupport/test_env.h"

namespace wiz_test {

void ensure_app() {
  // QApplication keeps references to argc and argv for its whole life, so these are static.
  static int argc = 1;
  static char name[] = "quarto_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  // The offscreen platform warns about window-manager hints it has no use for.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && !text.contains(QLatin1String("This plugin does not support")))
      fprintf(stderr, "%s\n", qPrintable(text));
  });
  // The platform is chosen when QApplication is constructed, so the variable must be set before
  // that; a value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The test program runs from build/bin like the wizard: help pages are found alike.
  static auto* app = new QApplication(argc, argv);
  static tk_logger logger(nullptr, false, 3, false);
  static error_handler handler(ora_error_texts_count, ora_error_texts);
  (void)app;
}

void reset_error_handler() {
  error_handler::instance().set_silent(false);
  error_handler::instance().clear_context();
}

bool wait_for(const std::function<bool()>& done, int timeout_ms) {
  // Counts only the 5 ms sleeps, not the time spent on events, so the real wait can be longer than
  // timeout_ms. The condition is tested before the timeout, so one that already holds returns true
  // at once.
  for (int waited = 0; !done(); waited += 5) {
    if (waited > timeout_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QAbstractButton* button(QWidget* w, const QString& name_or_text) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->objectName() == name_or_text || b->text().remove(QLatin1Char('&')) == name_or_text) return b;
  return nullptr;
}

QString dialog_text(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text();
  if (auto* label = w->findChild<QLabel*>(QStringLiteral("message"))) return label->text();
  return QString();
}

modal_watcher::modal_watcher(handler h) : answer(std::move(h)) {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
}

modal_watcher::~modal_watcher() { timer_.stop(); }

void modal_watcher::poll() {
  QWidget* w = QApplication::activeModalWidget();
  // last_ keeps a dialog from being answered twice. As a QPointer it turns null when the dialog is
  // destroyed, so a later dialog at the same address still counts as new.
  if (!w || w == last_ || qobject_cast<dlg_animation*>(w) || !w->isVisible()) return;
  // The wizard itself can be the active modal widget and must not be rejected as a dialog.
  if (qobject_cast<QWizard*>(w)) return;
  last_ = w;
  seen << w->windowTitle() + QLatin1Char('|') + dialog_text(w);
  timer_.stop();  // no second poll while the handler runs a nested loop
  const bool answered = answer && answer(w);
  // Restarted before the default answer, since the click may itself open another dialog that needs
  // polling.
  timer_.start();
  if (answered) return;
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    QAbstractButton* def = box->defaultButton();
    if (!def) def = box->buttons().value(0);
    if (def) def->click();
  } else if (auto* cont = qobject_cast<dlg_error_continue*>(w)) {
    button(cont, QStringLiteral("continue"))->click();
  } else if (auto* ex = qobject_cast<dlg_error_ex*>(w)) {
    button(ex, QStringLiteral("ok"))->click();
  } else if (auto* dlg = qobject_cast<QDialog*>(w)) {
    dlg->done(QDialog::Rejected);
  }
}

std::string make_dump(const std::string& args, const std::string& name) {
  const std::string out = test_env::make_temp_dir("dumpgen") + "/" + name;
  const std::string command = test_env::binary_path("bin/dumpgen") + " " + args + " --out='" + out + "' > /dev/null";
  // A failed command is recorded but does not stop the caller, which gets the path either way.
  // args reaches the shell unquoted and may hold several options.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

}  // namespace wiz_test
