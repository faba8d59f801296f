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
    : wizard_page(g_finish_page_id, wiz_finish, true, parent),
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
  summary_ = new g_text_block(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->hide();
  notes_ = new g_text_block(this, 6);
  notes_->setObjectName(QStringLiteral("notes"));
  notes_->hide();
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
  column_->addWidget(notes_);
  column_->addWidget(log_, 1);
  column_->addWidget(unlisted_);
}

namespace {
QString joined(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list.join(QLatin1Char('\n'));
}
}  // namespace

QString g_outcome_text(const g_run_outcome& outcome, bool errors_listed, const QString& success_text,
                       const QString& failure_text) {
  if (errors_listed || outcome.failed || (outcome.lost && !outcome.ended_early)) return failure_text;
  if (outcome.ended_early)  // stopped, and nothing failed before the stop
    return QObject::tr(
        "The conversion was stopped before its end. Nothing failed: what arrived before the stop "
        "is counted below; the rest of the dump was not converted.\n\nClick 'Finish' to exit the wizard.");
  // Nothing converted is no success to report.
  if (outcome.selected_nothing)
    return QObject::tr("No table was selected, so no table was converted.\n\nClick 'Finish' to exit the wizard.");
  return success_text;
}

void gui_finish_page::set_run_outcome(g_run_outcome outcome) {
  run_ = std::move(outcome);
  summary_->set_text(joined(run_.summary_lines));
  summary_->setVisible(!run_.summary_lines.empty());
  notes_->set_text(joined(run_.notes));
  notes_->setVisible(!run_.notes.empty());
}

bool gui_finish_page::page_init() {
  tk_trace(2, "gui_finish_page::page_init");
  set_big_font(title_);
  // A run cut short is not "completed".
  title_->setText(run_.ended_early ? tr("Conversion was Stopped") : tr("Conversion is Completed"));
  unlisted_->hide();
  shell().enable_button(QWizard::CancelButton, false);
  const std::vector<std::string> errors = shell().errors();
  outcome_->setText(g_outcome_text(run_, !errors.empty(), success_text_, failure_text_));
  tk_trace(2, "{}", errors.empty() ? "Display success-message" : "Display errors");
  log_->setPlainText(g_error_list_text(errors));
  log_->setVisible(!errors.empty());
  show_unlisted(errors.size());
  return true;
}

// The contents: what the outcome, the summary and the notes mean.
void gui_finish_page::on_help() { shell().display_help_topic(0); }

void gui_finish_page::show_unlisted(std::size_t listed) {
  const g_problem_log& problems = shell().problems();
  const QString text = g_unlisted_text(listed, problems.reported(), QString::fromStdString(problems.where()),
                                       QString::fromStdString(problems.failure()));
  unlisted_->setText(text);
  unlisted_->setVisible(!text.isEmpty());
}
