// The wizard program: its entry (qto_main) and qto_wizard, the sheet with
// its pages in the order of the chosen mode.
//
// Interactive mode shows welcome, connection, dump file, reading, tables,
// progress and finish; profile mode (a profile named on the command line)
// shows only reading, progress and finish, after connecting at once on the
// GUI thread. qto_wizard owns the shell and the pages; the convertor must
// outlive it. GUI thread only.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "app/wizard/wiz_conv.h"

class wizard_shell;
class oracle_settings_page;

// "Tessaly 1.3": the sheet's title, the stem of every caption.
QString make_wizard_title();

class qto_wizard {
 public:
  qto_wizard(wiz_convertor& convertor, bool profile_mode);
  ~qto_wizard();
  qto_wizard(const qto_wizard&) = delete;
  qto_wizard& operator=(const qto_wizard&) = delete;

  wizard_shell& shell() { return *shell_; }
  // Profile mode: connects on this thread, without the animation; a failure
  // has been reported when it returns.
  void connect_now();

 private:
  std::unique_ptr<wizard_shell> shell_;
  oracle_settings_page* connection_;
};

// The profile path the program's first argument names: the argument as it
// stands (the shell has removed any quotes), from the locale's encoding.
std::u16string qto_profile_argument(const char* argument);

// The wizard over the program's convertor, after the logger and the error
// handler: `profile` null or empty for the interactive wizard. A failure
// before the sheet (a missing or refused profile, no OCI library) is shown
// in a box captioned "Error" and gives -1: nothing was converted. The
// sheet's result otherwise.
int qto_run(const char* profile);

// What `quarto --help` prints.
std::string qto_usage_text();

// The program's entry: the first argument, when there is one, is the path
// of a settings profile, taken as it stands; --help (-h) prints the usage to
// standard output (status 0), another option is refused with it on standard
// error (-1). The exit status.
int qto_main(int argc, char** argv);
