// The wizard's table page: two sorted lists (the dump's tables and the ones
// to convert) with four move buttons. sel_tables_page is the generic
// two-list page; qto_sel_tables_page fills it from the opened dump, tells of
// compound and multi-part dumps, preselects a profile's tables and hands the
// selection, in list order, to the convertor on Next. Back returns to the
// dump-file page, past the reading page. GUI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GUI2/g_wiz_pg.h"
#include "app/wizard/wiz_conv.h"

class QLabel;
class QListWidget;
class QPushButton;

class sel_tables_page : public wizard_page {
 public:
  // `prompt`: asked on Next when tables are available and none is selected.
  sel_tables_page(const QString& prompt, QWidget* parent = nullptr);

  // Fills the available list from names() and empties the selected one.
  void do_page_init();
  void preselect(const std::map<std::u16string, std::u16string>& tables);
  // False when the user wants to stay; else names() becomes the selection.
  bool collect_selection();

  void on_add();
  void on_add_all();
  void on_delete();
  void on_del_all();

  std::vector<std::u16string>& names() { return names_; }
  QListWidget* available() const { return available_; }
  QListWidget* selected() const { return selected_; }

 protected:
  QLabel* prompt_label_;
  QLabel* available_label_;
  QLabel* selected_label_;

 private:
  static void move_item(QListWidget* from, int row, QListWidget* to);
  static void select_after_move(QListWidget* list, int row, QListWidget* other);
  // The current item of `from`, or all of its items, to `to`.
  static void move_current(QListWidget* from, QListWidget* to);
  static void move_all(QListWidget* from, QListWidget* to);
  std::vector<std::u16string> names_;
  QListWidget* available_;
  QListWidget* selected_;
  QString prompt_;
};

class qto_sel_tables_page : public sel_tables_page {
 public:
  explicit qto_sel_tables_page(wiz_convertor& convertor, QWidget* parent = nullptr);
  bool page_init() override;
  int on_next() override;
  int on_back() override;
  void on_help() override;

 private:
  void notice(const QString& text);
  wiz_convertor& convertor_;
};
