#include "GUI2/g_finish.h"

#include "GUI2/g_wiz_sh.h"

QString g_product_link() {
  return QStringLiteral("<a href=\"https://tessaly.morrowgate.example/\">%1</a>")
      .arg(QObject::tr("Tessaly on the web"));
}

QString g_error_list_text(const std::vector<std::string>& errors) {
  QString text;
  for (const std::string& entry : errors) {
    QString line = QString::fromStdString(entry);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += line + QStringLiteral("\n\n");
  }
  return text;
}

void g_show_error(const std::string& text) {
  if (wizard_shell* shell = wizard_shell::get()) shell->error(QString::fromStdString(text));
}

void g_check_profile_extension(const QString& extension, int line) {
  if (extension.size() < 3 || extension.size() > 4) throw tk_mail_assertion("g_finish", line);
}

gui_finish_page::gui_finish_page(QString success_text, QString failure_text, QWidget* parent)
    : wizard_page(g_finish_page_id, wiz_finish, false, parent),
      success_text_(std::move(success_text)),
      failure_text_(std::move(failure_text)) {
  tk_trace(2, "gui_finish_page::ctor");
  setObjectName(QStringLiteral("finish"));
  setPixmap(QWizard::WatermarkPixmap, g_watermark_picture());
  column_ = new QVBoxLayout(this);
  title_ = new QLabel(tr("Conversion is Completed"), this);
  title_->setObjectName(QStringLiteral("title"));
  outcome_ = new QLabel(this);
  outcome_->setObjectName(QStringLiteral("outcome"));
  outcome_->setWordWrap(true);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->hide();
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("errors"));
  log_->setReadOnly(true);
  log_->hide();
  column_->addWidget(title_);
  column_->addWidget(outcome_);
  column_->addWidget(summary_);
  column_->addWidget(log_, 1);
}

void gui_finish_page::set_run_outcome(const std::vector<std::string>& summary_lines, bool lost,
                                      bool selected_nothing) {
  QStringList lines;
  for (const std::string& line : summary_lines) lines << QString::fromStdString(line);
  summary_->setText(lines.join(QLatin1Char('\n')));
  summary_->setVisible(!lines.isEmpty());
  run_lost_ = lost;
  run_selected_nothing_ = selected_nothing;
}

bool gui_finish_page::page_init() {
  tk_trace(2, "gui_finish_page::page_init");
  set_big_font(title_);
  shell().enable_button(QWizard::CancelButton, false);
  shell().enable_button(QWizard::HelpButton, false);
  const std::vector<std::string> errors = shell().errors();
  if (errors.empty() && !run_lost_) {
    tk_trace(2, "Display success-message");
    // Nothing converted is no success to report.
    outcome_->setText(run_selected_nothing_ ? tr("No table was selected, so no table was converted.\n\n"
                                                 "Click 'Finish' to exit the wizard.")
                                            : success_text_);
    log_->hide();
    return true;
  }
  tk_trace(2, "Display errors");
  outcome_->setText(failure_text_);
  log_->setPlainText(g_error_list_text(errors));
  log_->setVisible(!errors.empty());
  return true;
}
