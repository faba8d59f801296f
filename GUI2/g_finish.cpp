#include "GUI2/g_finish.h"

#include "GUI2/g_wiz_sh.h"

QString g_product_link() {
  // The product has no web page of its own: the link opens its help.
  return QStringLiteral("<a href=\"help:\">%1</a>").arg(QObject::tr("How Tessaly works (help)"));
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

QString g_unlisted_text(std::size_t listed, std::size_t reported, const QString& where, const QString& failure) {
  if (reported <= listed) return QString();
  const QString head = QObject::tr("The first %1 of %2 problems are listed here; ").arg(listed).arg(reported);
  if (!where.isEmpty()) return head + QObject::tr("all of them are in %1").arg(where);
  return head + QObject::tr(
                    "the other %1 could not be kept (%2). Choose a log file on the dump file page "
                    "to keep every problem.")
                    .arg(reported - listed)
                    .arg(failure);
}

void g_show_error(const std::string& text) {
  if (wizard_shell* shell = wizard_shell::get()) shell->error(QString::fromStdString(text));
}

void g_show_message(const QString& text) {
  if (wizard_shell* shell = wizard_shell::get()) shell->message(text);
}

void g_check_profile_extension(const QString& extension, int line) {
  if (extension.size() < 3 || extension.size() > 4) throw tk_mail_assertion("g_finish", line);
}

namespace {
// A long line (a list of tables, a path) wraps instead of widening the
// window past the screen.
void fit_to_page(QLabel* label) {
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}
}  // namespace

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
  fit_to_page(outcome_);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fit_to_page(summary_);
  summary_->hide();
  unlisted_ = new QLabel(this);
  unlisted_->setObjectName(QStringLiteral("unlisted"));
  unlisted_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fit_to_page(unlisted_);
  unlisted_->hide();
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("errors"));
  log_->setReadOnly(true);
  log_->hide();
  column_->addWidget(title_);
  column_->addWidget(outcome_);
  column_->addWidget(summary_);
  column_->addWidget(log_, 1);
  column_->addWidget(unlisted_);
}

void gui_finish_page::set_run_outcome(const std::vector<std::string>& summary_lines, bool lost, bool selected_nothing,
                                      bool ended_early) {
  run_ended_early_ = ended_early;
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
  // A run cut short is not "completed".
  title_->setText(run_ended_early_ ? tr("Conversion was Stopped") : tr("Conversion is Completed"));
  unlisted_->hide();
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
  show_unlisted(errors.size());
  return true;
}

void gui_finish_page::show_unlisted(std::size_t listed) {
  const g_problem_log& problems = shell().problems();
  const QString text = g_unlisted_text(listed, problems.reported(), QString::fromStdString(problems.where()),
                                       QString::fromStdString(problems.failure()));
  unlisted_->setText(text);
  unlisted_->setVisible(!text.isEmpty());
}
