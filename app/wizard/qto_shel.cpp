#include "app/wizard/qto_shel.h"

#include <QApplication>
#include <QMessageBox>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_finish.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "app/wizard/qto_conn_pg.h"
#include "app/wizard/qto_file_pg.h"
#include "app/wizard/qto_prog_pg.h"
#include "app/wizard/qto_tabs_pg.h"
#include "app/wizard/wiz_quarto.h"
#include "port/sys/process.h"

namespace {
const QString profile_extension = QStringLiteral("qrto");

QString success_text() {
  return QObject::tr(
      "Wizard has converted your Oracle dump file into\nOracle database successfully.\n\n"
      "Click 'Finish' to exit the wizard.");
}
QString failure_text() {
  return QObject::tr("There were some errors while converting the database.\nClick 'Finish' to exit the wizard.");
}

class welcome_page : public welcome_page_t<wiz_convertor> {
 public:
  using welcome_page_t<wiz_convertor>::welcome_page_t;
  void on_help() override { shell().display_help_topic(1014); }
};
}  // namespace

std::u16string qto_profile_argument(const char* argument) { return QString::fromLocal8Bit(argument).toStdU16String(); }

QString make_wizard_title() { return QStringLiteral("Tessaly %1.%2").arg(1).arg(3); }

qto_wizard::qto_wizard(wiz_convertor& convertor, bool profile_mode)
    : shell_(std::make_unique<wizard_shell>(make_wizard_title())) {
  wizard_shell& sh = *shell_;
  // Every page is built in both modes; profile mode shows only three.
  auto* welcome = new welcome_page(convertor, &sh);
  welcome->profile_extension = profile_extension;
  connection_ = new oracle_settings_page(convertor, &sh);
  auto* file = new sel_file_page(convertor, &sh);
  auto* reading = new kexo_progress_page(convertor, profile_mode ? progress_page_id : sel_tables_page_id, &sh);
  auto* tables = new qto_sel_tables_page(convertor, &sh);
  auto* progress = new progress_page(convertor, &sh);
  auto* finish = new gui_finish_page_t<wiz_convertor>(convertor, success_text(), failure_text(), &sh);
  finish->profile_extension = profile_extension;
  if (profile_mode) {
    for (QWidget* unused : std::initializer_list<QWidget*>{welcome, connection_, file, tables}) unused->hide();
    for (wizard_page* page : std::initializer_list<wizard_page*>{reading, progress, finish}) sh.add_page(page);
  } else {
    for (wizard_page* page :
         std::initializer_list<wizard_page*>{welcome, connection_, file, reading, tables, progress, finish})
      sh.add_page(page);
  }
}

qto_wizard::~qto_wizard() {
  shell_->shutdown();  // workers stopped and joined before the pages go
}

void qto_wizard::connect_now() { connection_->connector()(); }

namespace {
// Before the sheet exists: a box captioned "Error" without owner.
void report_startup_failure(const std::exception& e) {
  const auto* tk = dynamic_cast<const tk_exception*>(&e);
  tk_trace(3, "{}", e.what());
  if (tk && tk->level == tk_level::internal) {
    dlg_error_ex dlg(QString::fromStdString(e.what()), nullptr);
    dlg.exec();
    port::exit_now(-1);
  }
  QMessageBox box(QMessageBox::Critical, QObject::tr("Error"), QString::fromStdString(e.what()), QMessageBox::Ok);
  box.exec();
}

int run_wizard(const char* profile) {
  wiz_quarto convertor;
  // The shell has removed any quotes: the argument is the path as it stands.
  const bool profile_mode = profile && *profile && convertor.load_profile_file(qto_profile_argument(profile));
  qto_wizard wizard(convertor, profile_mode);
  if (profile_mode) wizard.connect_now();
  return wizard.shell().exec();
}
}  // namespace

int qto_run(const char* profile) {
  try {
    return run_wizard(profile);
  } catch (const std::exception& e) {
    report_startup_failure(e);  // the pages and the convertor are gone: no owner
  }
  return -1;  // nothing was converted: a refused profile is no success
}

int qto_main(int argc, char** argv) {
  QApplication app(argc, argv);
  tk_logger logger(nullptr, false, 3, false);
  error_handler handler(ora_error_texts_count, ora_error_texts);
  return qto_run(argc > 1 ? argv[1] : nullptr);
}
