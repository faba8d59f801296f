// The wizard's first and last pages, both with the watermark and no header.
//
// welcome_page_t<C>: the title, the introduction, a link to the product's
// web page and "&Load Settings...", which loads a profile into the
// convertor C (C::load_profile_file) so that the following pages show it.
// gui_finish_page: the outcome (success text, or the failure text and the
// shell's error list, or that no table was selected, or that the run was
// stopped with nothing failed), the run's summary and notes when there are
// some, and disables Cancel; Help stays. gui_finish_page_t<C> takes the
// outcome from the convertor (C::run_summary_lines, C::run_notes,
// C::run_lost, C::run_failed, C::run_selected_nothing, C::run_ended_early)
// and adds "&Save Settings...", which writes the settings as a profile
// (C::store_profile_file). GUI thread only; C must outlive the pages.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "GUI2/g_f_dlg.h"
#include "GUI2/g_pics.h"
#include "GUI2/g_text_block.h"
#include "GUI2/g_wiz_pg.h"
#include "GUI2/g_wiz_sh.h"  // the welcome page's link calls the shell
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

// Page ids of the two pages.

// The welcome page's link: it opens the help's first page.
QString g_product_link();
// The finish page's error list as one text: line feeds inside an entry
// become blanks, each entry is followed by an empty line.
QString g_error_list_text(const std::vector<std::string>& errors);
// The line under a list that holds `listed` of `reported` problems: where
// the others are (`where`), or why they could not be kept (`failure`).
QString g_unlisted_text(std::size_t listed, std::size_t reported, const QString& where, const QString& failure);
// An error box of the shell.
void g_show_error(const std::string& text);
// A message box of the shell.
void g_show_message(const QString& text);
// The profile extension must have 3 or 4 characters (else `line`, internal).
void g_check_profile_extension(const QString& extension, int line);

template <class C>
class welcome_page_t : public wizard_page {
 public:
  welcome_page_t(C& convertor, QWidget* parent = nullptr)
      : wizard_page(g_welcome_page_id, wiz_next, true, parent), convertor_(convertor) {
    setObjectName(QStringLiteral("welcome"));
    setPixmap(QWizard::WatermarkPixmap, g_watermark_picture());
    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(tr("Tessaly\nConversion Wizard\n"), this);
    title_->setObjectName(QStringLiteral("title"));
    column->addWidget(title_);
    intro_ = new QLabel(tr("This wizard helps you to migrate Oracle dump file\n"
                           "to Oracle server. Click 'Next' to continue."),
                        this);
    intro_->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro_);
    column->addStretch();
    auto* load = new QPushButton(tr("&Load Settings..."), this);
    load->setObjectName(QStringLiteral("load"));
    load->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(load);
    link_ = new QLabel(g_product_link(), this);
    link_->setObjectName(QStringLiteral("link"));
    column->addWidget(link_);
    QObject::connect(link_, &QLabel::linkActivated, this, [this] { shell().display_help_topic(0); });
    QObject::connect(load, &QPushButton::clicked, this, [this] { on_load(); });
  }

  QString profile_extension = QStringLiteral("*");

  bool page_init() override {
    set_big_font(title_);
    return true;
  }
  // Called after the load dialog has closed.
  virtual void refresh() {}

  // Loads a profile; one that cannot be parsed changes nothing. A missing
  // file, or a password sealed on another account, is shown; so is the
  // outcome, so that nobody wonders whether the settings were taken.
  void load(const QString& path) {
    try {
      if (convertor_.load_profile_file(path.toStdU16String()))
        g_show_message(tr("The settings were loaded from %1.").arg(path));
      else
        g_show_error(tr("%1 holds no settings this wizard can use; nothing was changed. %2")
                         .arg(path, QString::fromStdString(convertor_.profile_error()))
                         .trimmed()
                         .toStdString());
    } catch (const tk_exception& e) {
      g_show_error(e.what());
    }
  }

  void on_load() {
    tk_trace(1, "welcome_page_t::on_load({})", profile_extension.toStdString());
    g_check_profile_extension(profile_extension, 266);
    open_file_dialog dlg(this, g_profile_filters(profile_extension), tr("Select Profile File"), QString());
    if (dlg.run()) load(dlg.path());
    refresh();
  }

 protected:
  C& convertor_;
  QLabel* title_;
  QLabel* intro_;
  QLabel* link_;
};

// What the finished run did, as the finish page shows it.
struct g_run_outcome {
  std::vector<std::string> summary_lines;  // the counts the console prints
  std::vector<std::string> notes;          // remarks on the whole run
  bool lost = false;                       // not everything arrived (a stop included)
  bool failed = false;                     // something failed besides a stop
  bool selected_nothing = false;           // there was no table to convert
  bool ended_early = false;                // stopped before its end
};

// The outcome text: the failure text when something failed or errors were
// listed, the stopped text when the run was only stopped, the success text
// (or that no table was selected) otherwise.
QString g_outcome_text(const g_run_outcome& outcome, bool errors_listed, const QString& success_text,
                       const QString& failure_text);

class gui_finish_page : public wizard_page {
 public:
  gui_finish_page(QString success_text, QString failure_text, QWidget* parent = nullptr);
  bool page_init() override;
  void on_help() override;

 protected:
  void set_run_outcome(g_run_outcome outcome);
  // Below the list: how many problems it leaves out and where they are.
  void show_unlisted(std::size_t listed);

  QVBoxLayout* column_;
  QLabel* title_;
  QLabel* outcome_;
  g_text_block* summary_;
  g_text_block* notes_;
  g_run_outcome run_;
  QPlainTextEdit* log_;
  QLabel* unlisted_;
  QString success_text_;
  QString failure_text_;
};

template <class C>
class gui_finish_page_t : public gui_finish_page {
 public:
  gui_finish_page_t(C& convertor, QString success_text, QString failure_text, QWidget* parent = nullptr)
      : gui_finish_page(std::move(success_text), std::move(failure_text), parent), convertor_(convertor) {
    auto* store = new QPushButton(tr("&Save Settings..."), this);
    store->setObjectName(QStringLiteral("store"));
    store->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column_->addWidget(store);
    QObject::connect(store, &QPushButton::clicked, this, [this] { on_store(); });
  }

  QString profile_extension = QStringLiteral("*");

  bool page_init() override {
    g_run_outcome outcome;
    outcome.summary_lines = convertor_.run_summary_lines();
    outcome.notes = convertor_.run_notes();
    outcome.lost = convertor_.run_lost();
    outcome.failed = convertor_.run_failed();
    outcome.selected_nothing = convertor_.run_selected_nothing();
    outcome.ended_early = convertor_.run_ended_early();
    set_run_outcome(std::move(outcome));
    return gui_finish_page::page_init();
  }

  void on_store() {
    tk_trace(1, "gui_finish_page_t::on_store({})", profile_extension.toStdString());
    g_check_profile_extension(profile_extension, 141);
    save_file_dialog dlg(this, g_profile_filters(profile_extension), tr("Select Profile File"), QString(),
                         profile_extension);
    if (dlg.run()) store(dlg.path());
  }

  // Writes the profile; a path that cannot be written is shown, so that
  // nobody counts on a profile that is not there.
  void store(const QString& path) {
    if (!convertor_.store_profile_file(path.toStdU16String())) g_show_error(convertor_.profile_error());
    else g_show_message(tr("The settings were saved to %1.").arg(path));
  }

 private:
  C& convertor_;
};
