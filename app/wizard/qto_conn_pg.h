// oracle_settings_page: the wizard's connection page. Next stores the
// fields, refuses an empty database name, and connects on a worker thread
// behind the connect animation; the wizard goes on only when the connect
// succeeded (the worker has reported why it did not). In profile mode the
// connect step runs once on the GUI thread before the sheet is shown.
//
// With the embedded engine in place of Oracle the page asks for a database
// file (with Browse, and its absolute path shown) and the user who owns it;
// server, port and password do not apply and are hidden. Next stores the
// absolute path; it connects only to a file that exists (to check it), and
// creates nothing: the progress page connects when the conversion starts.
// GUI thread, except connect_step::operator() (the worker).
#pragma once

#include <atomic>

#include "app/wizard/wiz_conv.h"
#include "app/wizard/wiz_worker.h"
#include "common/ora_set2.h"

class dlg_animation;

class oracle_settings_page : public ora_settings_page2<wiz_convertor> {
 public:
  // The connect, on the worker (or on the calling thread in profile mode).
  class connect_step : public tk_thread_functor {
   public:
    explicit connect_step(wiz_convertor& convertor) : convertor_(convertor) {}
    void operator()() override;
    // The dialog the step closes when it is done; null in profile mode.
    void set_dialog(dlg_animation* dialog) { dialog_ = dialog; }
    bool connected() const { return connected_.load(); }

   private:
    void report(const std::exception& e);
    wiz_convertor& convertor_;
    dlg_animation* dialog_ = nullptr;
    std::atomic<bool> connected_{false};
  };

  explicit oracle_settings_page(wiz_convertor& convertor, QWidget* parent = nullptr);
  ~oracle_settings_page() override;

  bool page_init() override;
  void store_settings() override;
  int on_next() override;
  void on_help() override;

  connect_step& connector() { return connect_; }

 private:
  void apply_engine_mode();
  void show_database_path();
  void browse_database();
  // Engine mode: the database file's checks before going on; -1 to stay.
  int check_database_file();

  bool embedded_ = false;
  QLineEdit* database_;
  QLabel* database_label_;
  QPushButton* browse_;
  QLabel* database_path_;
  connect_step connect_;
  wiz_worker worker_;
};
