#include "app/wizard/qto_conn_pg.h"

#include <QApplication>

#include "GUI2/g_anim.h"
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
  setTabOrder(host_, database_);
  setTabOrder(database_, port_);
  setTabOrder(port_, user_);
  setTabOrder(user_, password_);
  shell().add_worker(&worker_);
}

oracle_settings_page::~oracle_settings_page() = default;

bool oracle_settings_page::page_init() {
  database_->setText(QString::fromStdU16String(convertor_.settings().destination));
  return ora_settings_page2<wiz_convertor>::page_init();
}

void oracle_settings_page::store_settings() {
  ora_settings_page2<wiz_convertor>::store_settings();
  convertor_.settings().destination = field(database_);
}

int oracle_settings_page::on_next() {
  tk_trace(2, "oracle_settings_page::on_next");
  store_settings();
  if (convertor_.settings().destination.empty()) {
    shell().message(tr("You should enter Oracle database name"));
    return -1;
  }
  dlg_animation dialog(QApplication::activeWindow());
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

void oracle_settings_page::on_help() { shell().display_help_topic(1001); }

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
  if (shell && tk)
    shell->internal_error(tk->what());
  else if (shell)
    shell->error(std::string(e.what()));
  if (shell && shell->closing()) return;  // closing: the wizard ends by itself
  port::exit_now(-1);
}
