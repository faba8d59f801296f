#include "app/wizard/qto_file_pg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GUI2/g_f_dlg.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_inputs.h"
#include "app/qto_run_files.h"
#include "port/sys/files.h"

namespace {
// The radio buttons, in their order.
constexpr udb_table_mode button_modes[3] = {udb_table_mode::overwrite, udb_table_mode::merge, udb_table_mode::skip};

QCheckBox* check_box(QWidget* page, const QString& text, const char* name) {
  auto* box = new QCheckBox(text, page);
  box->setObjectName(QLatin1String(name));
  return box;
}

constexpr const char* database_words = "the target database";
constexpr const char* log_words = "the log file";

// How the page's messages name a file of the run: a journal file of the
// database by the database's words and its suffix ("the target database's
// -wal file").
std::string words(const qto_named_file& file, const std::string& database) {
  if (file.label == database_words && file.path.size() > database.size())
    return file.label + "'s " + file.path.substr(database.size()) + " file";
  return file.label;
}

// No file the run writes (the log, the database and its journal files) may
// be a file it reads (the dump, the settings and key files) or one it writes
// for another purpose (qto_run_files.h), the database found with the
// connection page's host and port, as the console finds it. Checked before
// the log is named, so that nothing is written over.
void check_run_files(const udb_converter& s, const wiz_oracle_settings& oracle, const std::string& log) {
  qto_run_files files;
  if (!s.source.empty()) files.inputs.push_back({"the Oracle dump file", tk_ucs2_to_utf8(s.source), {}});
  for (qto_named_file& user_file : qto_user_files()) files.inputs.push_back(std::move(user_file));
  const std::string database = qto_database_file(oracle.host, oracle.port, s.destination);
  if (!database.empty()) files.database = qto_named_file{database_words, database, tk_ucs2_to_utf8(s.destination)};
  if (!log.empty()) files.log = qto_named_file{log_words, log, {}};
  const std::optional<qto_file_clash> clash = qto_find_file_clash(files);
  if (!clash) return;
  const bool by_log = clash->output.label == log_words;
  std::string output = words(clash->output, database);
  output[0] = 'T';  // "the ..." opens the sentence
  throw tk_exception(output + " and " + words(clash->other, database) + " are the same file (" +
                         (by_log ? log : clash->output.text()) + "). Nothing was changed; give " +
                         (by_log ? "the log" : "the database") + " another file.",
                     tk_level::ends_operation);
}
}  // namespace

sel_file_page::sel_file_page(wiz_convertor& convertor, QWidget* parent)
    : wizard_page(sel_file_page_id, wiz_back | wiz_next, true, parent), convertor_(convertor) {
  tk_trace(1, "sel_file_page::ctor");
  setObjectName(QStringLiteral("dump_file"));
  setTitle(tr("Step 2 of 4"));
  setSubTitle(tr("Conversion Settings"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(tr("On this page you can specify Oracle dump file and conversion settings."), this));
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  auto add_file_row = [&](int row, const QString& label, const char* name, const char* button) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(259);
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QLatin1String(button));
    grid->addWidget(text, row * 2, 0, 1, 2);
    grid->addWidget(edit, row * 2 + 1, 0);
    grid->addWidget(browse, row * 2 + 1, 1);
    return std::pair{edit, browse};
  };
  auto [source, browse_source] = add_file_row(0, tr("Oracle &dump file:"), "source", "browse_source");
  auto [log_file, browse_log] =
      add_file_row(1, tr("&Logfile (leave blank to disable logging):"), "log_file", "browse_log");
  source_ = source;
  log_file_ = log_file;
  convert_sql_ = check_box(this, tr("&Convert SQL statements"), "convert_sql");
  only_definitions_ = check_box(this, tr("Convert &table definitions only"), "only_definitions");
  skip_indexes_ = check_box(this, tr("S&kip converting indexes"), "skip_indexes");
  column->addWidget(convert_sql_);
  column->addWidget(only_definitions_);
  column->addWidget(skip_indexes_);
  auto* group = new QGroupBox(tr(" How to process existing tables: "), this);
  auto* radios = new QHBoxLayout(group);
  const char* names[3] = {"overwrite", "merge", "skip"};
  const QString texts[3] = {tr("&Overwrite"), tr("M&erge"), tr("&Skip")};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(texts[i], group);
    modes_[i]->setObjectName(QLatin1String(names[i]));
    radios->addWidget(modes_[i]);
  }
  column->addWidget(group);
  column->addStretch();
  connect(browse_source, &QPushButton::clicked, this, [this] { this->browse_source(); });
  connect(browse_log, &QPushButton::clicked, this, [this] { this->browse_log(); });
}

void sel_file_page::browse_source() {
  open_file_dialog dlg(this, {g_files_filter(tr("Oracle Dump Files"), QStringLiteral("dmp")), g_all_files_filter()},
                       tr("Select Oracle Dump File"), source_->text());
  if (dlg.run()) source_->setText(dlg.path());
}

// The log is written, so it is chosen as a file is saved: a new name is
// taken, and an existing file (which the log replaces) only once agreed.
void sel_file_page::browse_log() {
  save_file_dialog dlg(this, {g_files_filter(tr("Log Files"), QStringLiteral("log")), g_all_files_filter()},
                       tr("Select Log File"), log_file_->text(), QStringLiteral("log"));
  dlg.extension_only_without_one();
  if (dlg.run()) log_file_->setText(dlg.path());
}

bool sel_file_page::page_init() {
  tk_trace(1, "sel_file_page::page_init");
  const udb_converter& s = convertor_.settings();
  skip_indexes_->setChecked(s.skip_indexes);
  only_definitions_->setChecked(s.only_definitions);
  convert_sql_->setChecked(convertor_.convert_sql());
  source_->setText(QString::fromStdU16String(s.source));
  if (!s.log_file.empty()) log_file_->setText(QString::fromStdString(s.log_file));
  // A mode no button stands for (a hand-edited profile) checks none.
  for (QRadioButton* radio : modes_) radio->setAutoExclusive(false);
  for (int i = 0; i < 3; ++i) modes_[i]->setChecked(s.mode == button_modes[i]);
  for (QRadioButton* radio : modes_) radio->setAutoExclusive(true);
  return true;
}

void sel_file_page::store_file_info() {
  tk_trace(1, "sel_file_page::store_file_info");
  udb_converter& s = convertor_.settings();
  s.only_definitions = only_definitions_->isChecked();
  s.skip_indexes = skip_indexes_->isChecked();
  convertor_.set_convert_sql(convert_sql_->isChecked());
  s.source = source_->text().toStdU16String();
  const std::string log = log_file_->text().toStdString();
  check_run_files(s, convertor_.oracle_settings(), log);
  s.set_logfile(log);
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->isChecked()) s.set_mode(button_modes[i]);
}

int sel_file_page::on_next() {
  tk_trace(1, "sel_file_page::::on_next()");
  try {
    store_file_info();
    const std::u16string& source = convertor_.settings().source;
    if (source.empty()) {
      shell().message(tr("You should enter Oracle dump file name"));
      return -1;
    }
    // As the console checks it: a FIFO would block the reader, a device never end.
    int error_number = 0;
    const port::input_status status = qto_check_source(tk_ucs2_to_utf8(source), error_number);
    // Each refusal names the file whole: a relative name is read from the wizard's working folder.
    const QString named = QFileInfo(QString::fromStdU16String(source)).absoluteFilePath();
    if (status == port::input_status::missing) {
      shell().error(tr("Source file does not exist.\nPlease verify the correct path was given: %1").arg(named));
      return -1;
    }
    if (status != port::input_status::ok) {
      shell().error(QString::fromStdString(qto_source_refusal(status, error_number)) + QLatin1Char('\n') + named);
      return -1;
    }

    // A new attempt: the finish page lists its problems only, not those of
    // files tried and left before.
    shell().clear_errors();
    return 0;
  } catch (const tk_exception& e) {
    shell().error(QString::fromStdString(e.what()));
    return -1;
  }
}

int sel_file_page::on_back() {
  // Back stores without checking; a log file refused here is refused again on Next.
  try {
    store_file_info();
  } catch (const tk_exception& e) {
    tk_trace(2, "sel_file_page::on_back: {}", e.what());
  }
  return 0;
}

void sel_file_page::on_help() { shell().display_help_topic(1013); }
