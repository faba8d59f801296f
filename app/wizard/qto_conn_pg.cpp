#include "app/wizard/qto_conn_pg.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

#include "GUI2/g_anim.h"
#include "GUI2/g_f_dlg.h"
#include "GUI2/g_wiz_sh.h"
#include "ORA/ora_excep.h"
#include "TK/tk_errh.h"
#include "port/sys/process.h"

namespace {
// Listener and address errors: the help page on connecting follows the message.
bool is_listener_error(int oracle_error) {
  return oracle_error == 12500 || oracle_error == 12505 || oracle_error == 12541 || oracle_error == 12545;
}
}  // namespace

oracle_settings_page::oracle_settings_page(wiz_convertor& convertor, QWidget* parent)
    : ora_settings_page2<wiz_convertor>(convertor, parent), connect_(convertor), worker_(connect_) {
  setObjectName(QStringLiteral("connection"));
  database_ = add_edit(1, tr("&Database name:"), "database");
  database_label_ = qobject_cast<QLabel*>(grid_->itemAtPosition(1, 0)->widget());
  browse_ = new QPushButton(tr("Bro&wse..."), this);
  browse_->setObjectName(QStringLiteral("browse_database"));
  browse_->hide();
  grid_->addWidget(browse_, 1, 2);
  database_path_ = new QLabel(this);
  database_path_->setObjectName(QStringLiteral("database_path"));
  database_path_->setWordWrap(true);
  database_path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  database_path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  database_path_->hide();
  column_->insertWidget(1, database_path_);
  QObject::connect(browse_, &QPushButton::clicked, this, [this] { browse_database(); });
  QObject::connect(database_, &QLineEdit::textChanged, this, [this] { show_database_path(); });
  setTabOrder(host_, database_);
  setTabOrder(database_, port_);
  setTabOrder(port_, user_);
  setTabOrder(user_, password_);
  shell().add_worker(&worker_);
}

oracle_settings_page::~oracle_settings_page() = default;

bool oracle_settings_page::page_init() {
  apply_engine_mode();
  database_->setText(QString::fromStdU16String(convertor_.settings().destination));
  show_database_path();
  return ora_settings_page2<wiz_convertor>::page_init();
}

void oracle_settings_page::apply_engine_mode() {
  embedded_ = convertor_.embedded_engine();
  for (QLineEdit* oracle_only : {host_, port_, password_}) show_row(oracle_only, !embedded_);
  browse_->setVisible(embedded_);
  database_path_->setVisible(embedded_);
  if (!embedded_) return;
  setSubTitle(tr("Choose the database file"));
  database_label_->setText(tr("&Database file:"));
  note_->setText(
      tr("No Oracle client was found: the tables go into a database file of the embedded engine "
         "on this computer. The file is created when the conversion starts; an existing one "
         "receives the tables. The user name is the owner of its tables; no password is asked."));
  note_->setWordWrap(true);
}

// The file a relative name means is in the wizard's working folder: shown
// whole, so that nobody looks for it elsewhere.
void oracle_settings_page::show_database_path() {
  if (!embedded_) return;
  const QString name = database_->text().trimmed();
  if (name.isEmpty()) {
    database_path_->setText(tr("Name the database file, or choose it with Browse."));
    return;
  }
  const QFileInfo file(name);
  database_path_->setText(
      file.exists() ? tr("Database file: %1 (it exists; the tables are added to it)").arg(file.absoluteFilePath())
                    : tr("Database file: %1 (created when the conversion starts)").arg(file.absoluteFilePath()));
}

void oracle_settings_page::browse_database() {
  save_file_dialog dialog(this, {g_files_filter(tr("Database Files"), QStringLiteral("db")), g_all_files_filter()},
                          tr("Select Database File"), database_->text().trimmed(), QStringLiteral("db"));
  dialog.allow_existing();
  if (dialog.run()) database_->setText(dialog.path());
}

int oracle_settings_page::check_database_file() {
  const QFileInfo file(QString::fromStdU16String(convertor_.settings().destination));
  convertor_.settings().destination = file.absoluteFilePath().toStdU16String();
  database_->setText(file.absoluteFilePath());
  if (file.isDir()) {
    shell().message(tr("%1 is a folder: name the database file in it.").arg(file.absoluteFilePath()));
    return -1;
  }
  if (!file.exists() && !QFileInfo(file.absolutePath()).isDir()) {
    shell().message(tr("The folder of the database file does not exist: %1").arg(file.absolutePath()));
    return -1;
  }
  return file.exists() ? 1 : 0;
}

void oracle_settings_page::store_settings() {
  ora_settings_page2<wiz_convertor>::store_settings();
  convertor_.settings().destination = field(database_);
  if (!embedded_) return;
  // The hidden server field must not send the file to a host the engine refuses.
  wiz_oracle_settings local = convertor_.oracle_settings();
  local.host.clear();
  convertor_.store_oracle_settings(local);
}

int oracle_settings_page::on_next() {
  tk_trace(2, "oracle_settings_page::on_next");
  store_settings();
  if (convertor_.settings().destination.empty()) {
    shell().message(embedded_ ? tr("You should enter the database file") : tr("You should enter Oracle database name"));
    return -1;
  }
  if (embedded_) {
    const int file = check_database_file();
    if (file <= 0) return file;  // a new file is created only when the conversion starts
  }
  dlg_animation dialog(QApplication::activeWindow());
  if (embedded_) dialog.set_text(tr("Opening the database file.\nPlease wait..."));
  connect_.set_dialog(&dialog);
  worker_.start();
  shell().run_dialog(dialog, 0);
  if (worker_.is_running()) worker_.terminate();  // the wizard is closing
  worker_.close();
  connect_.set_dialog(nullptr);
  if (connect_.connected()) {
    tk_trace(2, "Connection has been established");
    return 0;
  }
  tk_trace(2, "Cannot connect to Oracle");
  return -1;
}

// Without Oracle, the page of the database file: only the fields shown.
void oracle_settings_page::on_help() { shell().display_help_topic(embedded_ ? 1002 : 1001); }

void oracle_settings_page::connect_step::operator()() {
  tk_trace(2, "oracle_settings_page::animation::operator()");
  connected_.store(false);
  const std::u16string service = convertor_.settings().destination;
  tk_trace(1, "Just before calling 'connect_oracle_server', dest={}", service);
  try {
    convertor_.connect(service);
    connected_.store(true);
  } catch (const std::exception& e) {
    report(e);
  }
  if (dialog_) dialog_->finish();
}

void oracle_settings_page::connect_step::report(const std::exception& e) {
  wizard_shell* shell = wizard_shell::get();
  if (const auto* ora = dynamic_cast<const ora_exception*>(&e)) {
    const tk_error_converter texts(ora_error_texts_count, ora_error_texts);
    const std::string fixed = texts.convert(ora->code);
    if (shell) shell->error(fixed.empty() ? std::string(ora->what()) : fixed);
    if (shell && is_listener_error(ora->oracle_error())) shell->display_help(1017);
    return;
  }
  const auto* tk = dynamic_cast<const tk_exception*>(&e);
  if (tk && tk->level != tk_level::internal) {  // a settings problem the user can mend on the page
    if (shell) shell->error(std::string(tk->what()));
    return;
  }
  if (shell && tk) shell->internal_error(tk->what());
  else if (shell) shell->error(std::string(e.what()));
  if (shell && shell->closing()) return;  // closing: the wizard ends by itself
  port::exit_now(-1);
}
