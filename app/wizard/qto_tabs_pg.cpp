/*
 * Moves table names between two list widgets and stores the chosen ones in the convertor's
 * settings. Each name is the text of one item that changes lists, so a move never copies a table.
 * The name vector works in both directions: page_init loads the dump's tables into it and
 * do_page_init makes items of them, then collect_selection overwrites it with the selection. It
 * must therefore be reloaded before the lists are filled again.
 */
#include "app/wizard/qto_tabs_pg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "GUI2/g_wiz_sh.h"
#include "TK/tk_log.h"
#include "app/wizard/qto_file_pg.h"

namespace {
QListWidget* make_list(QWidget* page, const char* name) {
  auto* list = new QListWidget(page);
  list->setObjectName(QLatin1String(name));
  // With sorting on, an added item goes to its sorted place, not the end, so a table sent back
  // returns among its old neighbours.
  list->setSortingEnabled(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

QPushButton* make_button(QWidget* page, const QString& text, const char* name) {
  auto* b = new QPushButton(text, page);
  b->setObjectName(QLatin1String(name));
  return b;
}
}  // namespace

sel_tables_page::sel_tables_page(const QString& prompt, QWidget* parent)
    : wizard_page(sel_tables_page_id, wiz_back | wiz_next, true, parent), prompt_(prompt) {
  tk_trace(2, "sel_tables_page::ctor");
  auto* column = new QVBoxLayout(this);
  prompt_label_ = new QLabel(this);
  column->addWidget(prompt_label_);
  auto* grid = new QGridLayout;
  column->addLayout(grid, 1);
  available_ = make_list(this, "available");
  selected_ = make_list(this, "selected");
  available_label_ = new QLabel(this);
  available_label_->setBuddy(available_);
  selected_label_ = new QLabel(this);
  selected_label_->setBuddy(selected_);
  auto* buttons = new QVBoxLayout;
  QPushButton* add = make_button(this, tr("A&dd >"), "add");
  QPushButton* add_all = make_button(this, tr("Add a&ll >"), "add_all");
  QPushButton* remove = make_button(this, tr("< &Remove"), "remove");
  QPushButton* remove_all = make_button(this, tr("< Re&move all"), "remove_all");
  buttons->addStretch();
  for (QPushButton* b : {add, add_all, remove, remove_all}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addWidget(available_label_, 0, 0);
  grid->addWidget(selected_label_, 0, 2);
  grid->addWidget(available_, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(selected_, 1, 2);
  // Qt's default tab order is creation order, which would visit both lists before the buttons;
  // this chain puts the buttons between them.
  setTabOrder(available_, add);
  setTabOrder(add, add_all);
  setTabOrder(add_all, remove);
  setTabOrder(remove, remove_all);
  setTabOrder(remove_all, selected_);
  connect(add, &QPushButton::clicked, this, &sel_tables_page::on_add);
  connect(add_all, &QPushButton::clicked, this, &sel_tables_page::on_add_all);
  connect(remove, &QPushButton::clicked, this, &sel_tables_page::on_delete);
  connect(remove_all, &QPushButton::clicked, this, &sel_tables_page::on_del_all);
  // The double click has already made its item current, so on_add can work from the current row
  // and ignore the item passed.
  connect(available_, &QListWidget::itemDoubleClicked, this, &sel_tables_page::on_add);
}

void sel_tables_page::do_page_init() {
  tk_trace(2, "sel_tables_page::do_page_init");
  available_->clear();
  selected_->clear();
  for (const std::u16string& name : names_) {
    // A name wider than the list (up to 128 characters) is reached by the
    // list's scroll bar; the tooltip shows it whole where the pointer is.
    auto* item = new QListWidgetItem(QString::fromStdU16String(name), available_);
    item->setToolTip(item->text());
  }
  if (available_->count() > 0) available_->setCurrentRow(0);
}

// Ownership goes with the item: takeItem releases it and addItem hands it to the other list. `row`
// must be valid, and the rows after it move up by one.
void sel_tables_page::move_item(QListWidget* from, int row, QListWidget* to) {
  QListWidgetItem* item = from->takeItem(row);
  to->addItem(item);
}

// Selects the item now at `row` (or the last); an empty list hands the
// focus to the other list's first item.
void sel_tables_page::select_after_move(QListWidget* list, int row, QListWidget* other) {
  if (list->count() > 0) {
    // The item after the moved one has taken its number, so repeated clicks walk down the list. Of
    // five items, moving row 1 selects row 1 again; moving row 4 leaves four, and min(4, 3)
    // selects row 3.
    list->setCurrentRow(std::min(row, list->count() - 1));
    return;
  }
  other->setFocus();
  if (other->count() > 0) other->setCurrentRow(0);
}

void sel_tables_page::move_current(QListWidget* from, QListWidget* to) {
  const int row = from->currentRow();
  // currentRow is -1 when no item is current, as in an empty list.
  if (row < 0) return;
  move_item(from, row, to);
  select_after_move(from, row, to);
}

void sel_tables_page::move_all(QListWidget* from, QListWidget* to) {
  while (from->count() > 0) move_item(from, 0, to);
  // The source is empty by now, so the focus goes to the other list even when there was nothing to
  // move.
  select_after_move(from, 0, to);
}

void sel_tables_page::on_add() {
  tk_trace(2, "sel_tables_page::on_add");
  move_current(available_, selected_);
}

void sel_tables_page::on_add_all() {
  tk_trace(2, "sel_tables_page::on_add_all");
  move_all(available_, selected_);
}

void sel_tables_page::on_delete() {
  tk_trace(2, "sel_tables_page::on_delete");
  move_current(selected_, available_);
}

void sel_tables_page::on_del_all() {
  tk_trace(2, "sel_tables_page::on_del_all");
  move_all(selected_, available_);
}

void sel_tables_page::preselect(const std::map<std::u16string, std::u16string>& tables) {
  for (const auto& [name, query] : tables) {
    // Only the map's key is used. A profile table that the dump lacks matches no item and is
    // passed over without a message.
    const auto found = available_->findItems(QString::fromStdU16String(name), Qt::MatchExactly);
    if (!found.isEmpty()) move_item(available_, available_->row(found.first()), selected_);
  }
}

bool sel_tables_page::collect_selection() {
  // A dump without tables goes on unasked, and an empty prompt turns the question off. A refusal
  // returns before names_ changes.
  if (available_->count() > 0 && selected_->count() == 0 && !prompt_.isEmpty() && !shell().question(prompt_, true))
    return false;
  names_.clear();
  for (int i = 0; i < selected_->count(); ++i) names_.push_back(selected_->item(i)->text().toStdU16String());
  return true;
}

qto_sel_tables_page::qto_sel_tables_page(wiz_convertor& convertor, QWidget* parent)
    : sel_tables_page(tr("There are no tables selected. Continue anyway?"), parent), convertor_(convertor) {
  setObjectName(QStringLiteral("tables"));
  setTitle(tr("Step 3 of 4"));
  setSubTitle(tr("Select tables to convert"));
}

void qto_sel_tables_page::notice(const QString& text) {
  shell().message(text);
  // The shell's error list keeps the text after the message is closed.
  shell().add_error(text.toStdString());
}

bool qto_sel_tables_page::page_init() {
  tk_trace(1, "qto_sel_tables_page::page_init");
  if (convertor_.compound_dump())
    notice(
        tr("This is a compound dump file (several dumps merged together). The program can extract only first "
           "dump."));
  if (convertor_.first_multifile_part())
    notice(
        tr("This is the first part of multifile dump. The program extracts data stored in this file only, other "
           "parts of the dump will not be processed. See 'Troubleshooting' article of the product documentation "
           "for solution."));
  prompt_label_->setText(convertor_.embedded_engine() ? tr("Select tables to migrate to the local database file.")
                                                      : tr("Select tables to migrate to Oracle server."));
  available_label_->setText(tr("&Available tables:"));
  selected_label_->setText(tr("&Selected tables:"));
  names() = convertor_.all_tables();
  do_page_init();
  // Must follow do_page_init, which fills the list searched here and drops moves made by hand
  // earlier.
  preselect(convertor_.settings().selected_tables);
  return true;
}

int qto_sel_tables_page::on_next() {
  tk_trace(1, "qto_sel_tables_page::on_next");
  // A refusal leaves table_list as it was; an empty selection the user accepted is stored as an
  // empty list.
  if (!collect_selection()) return -1;
  convertor_.settings().table_list = names();
  tk_trace(1, "qto_sel_tables_page::on_next - END");
  return 0;
}

int qto_sel_tables_page::on_back() { return sel_file_page_id; }

void qto_sel_tables_page::on_help() { shell().display_help_topic(1017); }
