// wizard_page: the base of every page of the wizard. It turns QWizard's page
// calls into a few virtual operations with safe defaults, so that a page
// overrides only what it needs: page_init when it becomes current, on_next
// and on_back (0 goes on in the wizard's order, -1 stays, a page id jumps
// there), on_cancel, on_help, on_timer for the sheet's progress ticks.
//
// A page also keeps its wizard buttons (back, next, finish); the shell
// applies them after QWizard's own button updates. GUI thread only.
#pragma once

#include <QWizardPage>

#include "GUI2/g_page_ids.h"

class wizard_shell;

// The wizard buttons a page enables.
enum wiz_buttons : int { wiz_no_buttons = 0, wiz_back = 1, wiz_next = 2, wiz_finish = 4 };

class wizard_page : public QWizardPage {
  Q_OBJECT
 public:
  // `id`: the page's id in the sheet; `buttons`: enabled when it becomes
  // current; `has_help`: the sheet's Help button stays enabled on it.
  wizard_page(wiz_page_id id, int buttons, bool has_help, QWidget* parent = nullptr);
  ~wizard_page() override;

  wiz_page_id page_id() const { return id_; }
  int buttons() const { return buttons_; }
  bool has_help() const { return has_help_; }
  // Enables exactly these buttons (Cancel stays as it is).
  void set_buttons(int buttons);

  virtual bool page_init() { return true; }
  virtual bool on_finish() { return true; }
  virtual void on_help() {}
  virtual int on_next() { return 0; }
  virtual int on_back() { return 0; }
  // Asks "Are you sure you want to exit the wizard?" with No preselected.
  virtual bool on_cancel();
  // A tick of the sheet's progress timer while this page is current.
  virtual void on_timer() {}

  void initializePage() override;
  bool validatePage() override;
  int nextId() const override;
  bool isComplete() const override;

  // Shows a control in the 13-point title font.
  void set_big_font(QWidget* control);

 protected:
  wizard_shell& shell() const;

 private:
  const wiz_page_id id_;
  const int default_buttons_;
  const bool has_help_;
  int buttons_;
  int jump_ = 0;  // page chosen by on_next, until the next activation
};
