#include "GUI2/g_err_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "GUI2/g_wiz_sh.h"
#include "TK/tk_log.h"
#include "TK/tk_mail.h"

namespace {
// The dialog's frame: error icon at the left, the message beside it.
QGridLayout* error_layout(QDialog& dlg, const QString& text) {
  dlg.setWindowTitle(wizard_shell::is_initialized() ? wizard_shell::get()->caption(QObject::tr("Error"))
                                                    : QObject::tr("Error"));
  auto* grid = new QGridLayout(&dlg);
  auto* icon = new QLabel(&dlg);
  const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  auto* message = new QLabel(text, &dlg);
  message->setObjectName(QStringLiteral("message"));
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message->setMinimumWidth(320);
  grid->addWidget(icon, 0, 0);
  grid->addWidget(message, 0, 1);
  return grid;
}

QPushButton* add_button(QDialogButtonBox* box, const QString& text, const char* name) {
  QPushButton* b = box->addButton(text, QDialogButtonBox::ActionRole);
  b->setObjectName(QLatin1String(name));
  return b;
}
}  // namespace

dlg_error_ex::dlg_error_ex(const QString& text, QWidget* parent) : QDialog(parent), text_(text) {
  tk_trace(1, "dlg_error_ex::ctor");
  QGridLayout* grid = error_layout(*this, text);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* send = add_button(buttons, tr("Send bug"), "send_bug");
  QPushButton* ok = add_button(buttons, tr("OK"), "ok");
  QPushButton* copy = add_button(buttons, tr("Copy to clipboard"), "copy");
  send->setDefault(true);
  grid->addWidget(buttons, 1, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { done(ok_id); });
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(text_);
    done(copy_id);
  });
  connect(send, &QPushButton::clicked, this, [this] { send_bug(); });
}

void dlg_error_ex::send_bug() {
  const std::string tail = wizard_shell::is_initialized() ? wizard_shell::get()->title().toStdString() : std::string();
  tk_send_bug(tail, text_.toStdString());
  done(send_id);
}

dlg_error_continue::dlg_error_continue(const QString& text, QWidget* parent) : QDialog(parent) {
  tk_trace(1, "dlg_error_continue::ctor");
  QGridLayout* grid = error_layout(*this, text);
  auto* check = new QCheckBox(tr("&Do not show this dialog box again"), this);
  check->setObjectName(QStringLiteral("do_not_show"));
  grid->addWidget(check, 1, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* go_on = add_button(buttons, tr("Continue"), "continue");
  QPushButton* abort = add_button(buttons, tr("Abort"), "abort");
  go_on->setDefault(true);
  grid->addWidget(buttons, 2, 0, 1, 2);
  connect(check, &QCheckBox::toggled, this, [this](bool on) { do_not_show_ = on; });
  connect(go_on, &QPushButton::clicked, this, [this] { done(continue_id); });
  connect(abort, &QPushButton::clicked, this, [this] { done(abort_id); });
}
