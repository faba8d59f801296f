// sel_file_page: the wizard's page for the dump file, the trace log file,
// the conversion options and what to do with tables that exist in Oracle.
// Every activation shows the convertor's settings; Next and Back store them.
// Next goes on only with a dump file that can be read and a usable log
// file. GUI thread only.
#pragma once

#include "GUI2/g_wiz_pg.h"
#include "app/wizard/wiz_conv.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class sel_file_page : public wizard_page {
 public:
  explicit sel_file_page(wiz_convertor& convertor, QWidget* parent = nullptr);

  bool page_init() override;
  int on_next() override;
  int on_back() override;
  void on_help() override;
  // Hands the page's fields to the convertor; set_logfile's errors pass.
  void store_file_info();

 private:
  void browse_source();
  void browse_log();
  wiz_convertor& convertor_;
  QLineEdit* source_;
  QLineEdit* log_file_;
  QCheckBox* convert_sql_;
  QCheckBox* only_definitions_;
  QCheckBox* skip_indexes_;
  QRadioButton* modes_[3];  // overwrite, merge, skip
};
