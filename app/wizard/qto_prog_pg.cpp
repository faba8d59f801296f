#include "app/wizard/qto_prog_pg.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "GUI2/g_text_block.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_run_files.h"
#include "app/wizard/qto_file_pg.h"

namespace {
constexpr int log_box_limit = 1000000;
// Room for "Processing table '...'" with the longest table name the page
// meets, so that the log box above keeps its size from table to table.
constexpr int status_lines = 4;
}  // namespace

QString wiz_status_line(const std::u16string& table) {
  if (table.empty()) return QString();
  return QObject::tr("Processing table '%1'").arg(QString::fromStdU16String(table)).left(255);
}

wiz_work_page::wiz_work_page(wiz_page_id id, wiz_convertor& convertor, tk_thread_functor& work, QWidget* parent)
    : wizard_page(id, wiz_back | wiz_next, true, parent), convertor_(convertor), worker_(work) {
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setReadOnly(true);
  log_->setMaximumBlockCount(0);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("progress"));
  bar_->setRange(0, 100);
  shell().add_worker(&worker_);
}

bool wiz_work_page::page_init() {
  set_buttons(wiz_no_buttons);  // Back and Next wait for the worker; Cancel stays
  bar_->setValue(0);
  log_->clear();
  worker_.start();
  return true;
}

void wiz_work_page::on_help() { shell().display_help_topic(0); }

void wiz_work_page::leave_to(int page) {
  shell().stop_timer();
  worker_.close();
  if (page != 0 && !wizard()->visitedIds().contains(page)) return;  // profile mode: only Cancel remains
  set_buttons(wiz_back | wiz_next);
  if (page == 0) wizard()->next();
  else shell().go_back_to(page);
}

kexo_progress_page::kexo_progress_page(wiz_convertor& convertor, wiz_page_id next_page, QWidget* parent)
    : wiz_work_page(kexo_progress_page_id, convertor, convertor.opener(), parent), next_page_(next_page) {
  tk_trace(1, "kexo_progress_page::ctor({})", static_cast<int>(next_page));
  setObjectName(QStringLiteral("reading"));
  setTitle(tr("Reading dump file"));
  setSubTitle(tr("Reading dump file is in progress"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(tr("Please wait until wizard reads Oracle dump file."), this));
  column->addWidget(log_, 1);
  column->addWidget(new QLabel(tr("Reading Oracle dump file..."), this));
  column->addWidget(bar_);
}

void kexo_progress_page::on_timer() {
  const int p = convertor_.read_progress();
  bar_->setValue(std::clamp(p, 0, 100));
  // The worker may still be reporting the failure; move once it has ended.
  if ((p == -1 || p >= 100) && !worker_.is_running()) leave_to(p == -1 ? sel_file_page_id : 0);
}

progress_page::progress_page(wiz_convertor& convertor, QWidget* parent)
    : wiz_work_page(progress_page_id, convertor, convertor.run(), parent) {
  tk_trace(1, "progress_page::ctor");
  setObjectName(QStringLiteral("progress"));
  setTitle(tr("Step 4 of 4"));
  setSubTitle(tr("Data conversion is in progress"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(convertor.embedded_engine()
                                   ? tr("Database conversion is in progress. Please wait until wizard completes\n"
                                        "migrating your Oracle data into the local database file.")
                                   : tr("Database conversion is in progress. Please wait until wizard completes\n"
                                        "migrating your Oracle data to Oracle server."),
                               this));
  column->addWidget(log_, 1);
  status_ = new g_text_block(this, status_lines, status_lines);
  status_->setObjectName(QStringLiteral("status"));
  column->addWidget(status_);
  column->addWidget(bar_);
}

bool progress_page::page_init() {
  tk_trace(2, "progress_page::page_init");
  status_->clear();
  stopping_ = false;
  set_problem_files();
  convertor_.settings().finished.store(false);
  // The embedded engine's file is created now, not when it was named.
  if (convertor_.embedded_engine()) connect_database();
  if (!convertor_.connected()) {
    // Without a target (profile mode after a failed connect) nothing runs.
    shell().add_error(
        (convertor_.embedded_engine() ? tr("Cannot open the database file") : tr("Cannot connect to Oracle"))
            .toStdString());
    QTimer::singleShot(0, wizard(), [w = wizard()] { w->next(); });
    return true;
  }
  return wiz_work_page::page_init();
}

void progress_page::on_timer() {
  tk_trace(1, "progress_page::on_timer");
  const udb_converter& s = convertor_.settings();
  const int p = convertor_.run_progress();
  tk_trace(1, "Got progress: {}", p);
  bar_->setValue(p);
  status_->set_text(stopping_ ? tr("Stopping after the row under way...")
                    : asking_ ? tr("Waiting for your answer...")
                              : wiz_status_line(s.get_current_table()));
  // A run that ended while the question was open is left when it is answered.
  if (!s.finished.load() || worker_.is_running() || asking_) return;
  // The target is released before the last page shows: nothing of the
  // database is locked or left in a companion file while it is open.
  convertor_.disconnect();
  leave_to(0);
}

void progress_page::set_problem_files() {
  const udb_converter& s = convertor_.settings();
  // Beside the database file, or without one (Oracle) beside the dump.
  const wiz_oracle_settings oracle = convertor_.oracle_settings();
  std::string stem =
      convertor_.embedded_engine() ? qto_database_file(oracle.host, oracle.port, s.destination) : std::string();
  if (stem.empty()) stem = tk_ucs2_to_utf8(s.source);
  if (!stem.empty()) stem = QFileInfo(QString::fromStdString(stem)).absoluteFilePath().toStdString();
  shell().problems().set_files(s.log_file, stem);
}

bool progress_page::on_cancel() {
  if (!busy()) return wiz_work_page::on_cancel();
  if (stopping_ || asking_) return false;  // already asked: the run is stopping, or the question is open
  // The run waits for the answer where it would stop, so that "No" finds it
  // where the question was asked.
  tk_thread_functor& run = convertor_.run();
  run.request_pause();
  asking_ = true;
  const bool stop = shell().question(tr("Are you sure you want to exit the wizard?\n\n"
                                        "The conversion stops after the row under way; the rows stored so far stay, "
                                        "and the last page shows what arrived."),
                                     true);
  asking_ = false;
  if (!stop) {
    run.resume();
    return false;
  }
  stopping_ = true;
  status_->set_text(tr("Stopping after the row under way..."));
  convertor_.run().request_stop();
  return false;  // the finish page follows when the run has ended
}

void progress_page::connect_database() {
  try {
    convertor_.connect(convertor_.settings().destination);
  } catch (const std::exception& e) {
    shell().error(QString::fromUtf8(e.what()));
    shell().add_error(e.what());
  }
}
