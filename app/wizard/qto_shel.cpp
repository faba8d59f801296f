#include "app/wizard/qto_shel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_finish.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_inputs.h"
#include "app/wizard/qto_conn_pg.h"
#include "app/wizard/qto_file_pg.h"
#include "app/wizard/qto_prog_pg.h"
#include "app/wizard/qto_tabs_pg.h"
#include "app/wizard/wiz_quarto.h"
#include "port/sys/process.h"

namespace {
const QString profile_extension = QStringLiteral("qrto");

// Without Oracle (the embedded engine) the pages speak of the local file.
QString success_text(bool embedded) {
  if (embedded)
    return QObject::tr(
        "Wizard has converted your Oracle dump file into\nthe local database file successfully.\n\n"
        "Click 'Finish' to exit the wizard.");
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
  bool page_init() override {
    if (convertor_.embedded_engine())
      intro_->setText(
          tr("This wizard helps you to migrate Oracle dump file\n"
             "to a database file on this computer. Click 'Next' to continue."));
    return welcome_page_t<wiz_convertor>::page_init();
  }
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
  auto* finish =
      new gui_finish_page_t<wiz_convertor>(convertor, success_text(convertor.embedded_engine()), failure_text(), &sh);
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

// A box captioned "Error" before the sheet exists, the wizard going on.
void report_before_sheet(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QObject::tr("Error"), text, QMessageBox::Ok);
  box.exec();
}

// The profile's dump must be there to be read: refused before anything is
// made, naming the file whole.
void check_profile_source(const udb_converter& settings) {
  const std::string source = tk_ucs2_to_utf8(settings.source);
  int error_number = 0;
  const port::input_status status = qto_check_source(source, error_number);
  if (status == port::input_status::ok) return;
  const QString named = source.empty() ? QObject::tr("(the profile names no dump file)")
                                       : QFileInfo(QString::fromStdString(source)).absoluteFilePath();
  throw tk_exception(
      qto_source_refusal(status, error_number) + "\nPlease verify the correct path was given: " + named.toStdString(),
      tk_level::ends_operation);
}

// Loads the profile the command line names: true when the wizard is to run
// it. A missing file raises the loader's error with the path added; one that
// holds no usable settings is explained, and the wizard starts without it.
bool load_profile_argument(wiz_quarto& convertor, const std::u16string& path) {
  const QString named = QFileInfo(QString::fromStdU16String(path)).absoluteFilePath();
  if (port::check_input_file(tk_ucs2_to_utf8(path)) == port::input_status::missing)
    throw tk_exception("Profile does not exist. Please verify the correct path/name was given: " + named.toStdString(),
                       tk_level::ends_operation);
  if (convertor.load_profile_file(path)) return true;
  report_before_sheet(QObject::tr("%1 holds no settings this wizard can use; nothing was changed. %2\n\n"
                                  "The wizard starts without it.")
                          .arg(named, QString::fromStdString(convertor.profile_error()).trimmed()));
  return false;
}

int run_wizard(const char* profile) {
  wiz_quarto convertor;
  // The shell has removed any quotes: the argument is the path as it stands.
  const bool profile_mode = profile && *profile && load_profile_argument(convertor, qto_profile_argument(profile));
  if (profile_mode) check_profile_source(convertor.settings());
  qto_wizard wizard(convertor, profile_mode);
  // The embedded engine's file is made when the conversion starts, as in
  // the interactive wizard: a dump that cannot be read leaves none behind.
  if (profile_mode && !convertor.embedded_engine()) wizard.connect_now();
  return wizard.shell().exec();
}
}  // namespace

std::string qto_usage_text() {
  return "Usage: quarto [PROFILE]\n"
         "\n"
         "Tessaly's conversion wizard: it leads through the target database, the Oracle\n"
         "export dump file and its options, the tables to convert and the conversion.\n"
         "Without an Oracle client the tables go into a local database file.\n"
         "\n"
         "  PROFILE     a settings profile (*.qrto), as the wizard's last page saves it:\n"
         "              the wizard reads its dump and converts the tables it lists,\n"
         "              showing only the reading, progress and last pages\n"
         "  -h, --help  show this help and exit\n";
}

int qto_run(const char* profile) {
  try {
    return run_wizard(profile);
  } catch (const std::exception& e) {
    report_startup_failure(e);  // the pages and the convertor are gone: no owner
  }
  return -1;  // nothing was converted: a refused profile is no success
}

int qto_main(int argc, char** argv) {
  // Answered before any window: a terminal without a display gets it too.
  if (argc > 1) {
    const std::string argument = argv[1];
    if (argument == "--help" || argument == "-h") {
      std::fputs(qto_usage_text().c_str(), stdout);
      return 0;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      std::fprintf(stderr, "quarto: unknown option %s (a profile whose name begins with '-' is given as ./%s)\n\n%s",
                   argument.c_str(), argument.c_str(), qto_usage_text().c_str());
      return -1;
    }
  }
  QApplication app(argc, argv);
  tk_logger logger(nullptr, false, 3, false);
  error_handler handler(ora_error_texts_count, ora_error_texts);
  return qto_run(argc > 1 ? argv[1] : nullptr);
}
