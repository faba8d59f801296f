// ora_settings_page2<C>: the wizard page that collects an Oracle server
// connection: server, port, user name and password, kept in the convertor C
// (C::oracle_settings / C::store_oracle_settings). The program's connection
// page derives from it and adds the database name and the connect step.
// Next and Back store the fields. The password field never shows its text.
// GUI thread only; C must outlive the page.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "GUI2/g_wiz_pg.h"
#include "TK/tk_log.h"

template <class C>
class ora_settings_page2 : public wizard_page {
 public:
  explicit ora_settings_page2(C& convertor, QWidget* parent = nullptr)
      : wizard_page(ora_settings_page_id, wiz_back | wiz_next, true, parent), convertor_(convertor) {
    setTitle(tr("Step 1 of 4"));
    setSubTitle(tr("Connect to Oracle server"));
    auto* column = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    column->addLayout(grid_);
    // Row 1 is left for a database name field of a derived page.
    host_ = add_edit(0, tr("&Server (IP or network name):"), "host");
    port_ = add_edit(2, tr("Po&rt:"), "port");
    user_ = add_edit(3, tr("&Username:"), "user");
    password_ = add_edit(4, tr("&Password:"), "password");
    password_->setEchoMode(QLineEdit::Password);
    column->addSpacing(12);
    note_ = new QLabel(tr("If the program has been installed on Oracle server machine, you can leave\n"
                          "'Server' editbox empty. It is necessary to specify the port only if it differs\n"
                          "from default value 1521."),
                       this);
    note_->setObjectName(QStringLiteral("note"));
    column->addWidget(note_);
    column_ = column;
    column->addStretch();
  }

  bool page_init() override {
    tk_trace(2, "ora_settings_page2<t_converter>::page_init");
    const auto s = convertor_.oracle_settings();
    host_->setText(QString::fromStdU16String(s.host));
    port_->setText(QString::fromStdU16String(s.port));
    user_->setText(QString::fromStdU16String(s.user));
    password_->setText(QString::fromStdU16String(s.password));
    return true;
  }

  virtual void store_settings() {
    tk_trace(2, "oracle_settings_page2<t_converter>::store_settings");
    convertor_.store_oracle_settings({field(host_), field(user_), field(password_), field(port_)});
  }

  int on_next() override {
    store_settings();
    return 0;
  }
  int on_back() override {
    store_settings();
    return 0;
  }

 protected:
  // A labelled edit in the next row of the grid; the label's accelerator
  // moves the focus to it.
  QLineEdit* add_edit(int row, const QString& label, const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(259);
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    grid_->addWidget(text, row, 0);
    grid_->addWidget(edit, row, 1);
    return edit;
  }
  static std::u16string field(const QLineEdit* edit) { return edit->text().toStdU16String(); }
  // Shows or hides an edit with its label.
  void show_row(QLineEdit* edit, bool visible) {
    edit->setVisible(visible);
    for (QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == edit) label->setVisible(visible);
  }

  C& convertor_;
  QGridLayout* grid_;
  QLineEdit* host_;
  QLineEdit* port_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* note_;
  QVBoxLayout* column_;
};
