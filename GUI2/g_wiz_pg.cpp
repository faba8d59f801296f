#include "GUI2/g_wiz_pg.h"

#include <QTimer>

#include "GUI2/g_wiz_sh.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

wizard_page::wizard_page(wiz_page_id id, int buttons, bool has_help, QWidget* parent)
    : QWizardPage(parent), id_(id), default_buttons_(buttons), has_help_(has_help), buttons_(buttons) {}

wizard_page::~wizard_page() { tk_trace(2, "wizard_page::dtor"); }

wizard_shell& wizard_page::shell() const {
  wizard_shell* sh = wizard_shell::get();
  if (!sh) throw tk_mail_assertion("tk_singl", 59);
  return *sh;
}

void wizard_page::set_buttons(int buttons) {
  buttons_ = buttons;
  emit completeChanged();
}

void wizard_page::initializePage() {
  tk_trace(1, "wizard_page::OnSetActive");
  jump_ = 0;
  buttons_ = default_buttons_;
  shell().initialize();
  shell().set_current_page(this);
  if (!page_init()) {
    // A page that refuses activation sends the sheet back where it came from.
    QTimer::singleShot(0, wizard(), [w = wizard()] { w->back(); });
  }
  emit completeChanged();
}

bool wizard_page::validatePage() {
  if (buttons_ & wiz_finish) return on_finish();
  const int answer = on_next();
  if (answer < 0) return false;
  jump_ = answer;
  return true;
}

int wizard_page::nextId() const {
  if (jump_ > 0) return jump_;
  const wizard_shell* sh = wizard_shell::get();
  return sh ? sh->next_in_order(id_) : -1;
}

bool wizard_page::isComplete() const { return (buttons_ & (wiz_next | wiz_finish)) != 0; }

bool wizard_page::on_cancel() {
  tk_trace(2, "wizard_page::on_cancel");
  return shell().question(tr("Are you sure you want to exit the wizard?"), true);
}

void wizard_page::set_big_font(QWidget* control) {
  QFont font = control->font();
  font.setPointSize(13);
  control->setFont(font);
}
