// File dialogs of the wizard's pages: open (the file must exist) and save
// (a default extension is added to a name that lacks it; a file that exists
// is replaced only once the user has agreed). The dialog starts
// in the folder of the given path, with its name (no extension) in the name
// field; an empty path starts in the folder of the last file chosen in any
// of them, else in the working folder. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class file_dialog {
 public:
  // `filters`: Qt name filters, e.g. "Log Files (*.log) (*.log)": the
  // dialog shows the text before the last parenthesis.
  file_dialog(QWidget* owner, QStringList filters, QString title, const QString& path);
  virtual ~file_dialog() = default;
  // True when the user confirmed; path() is then the chosen file.
  virtual bool run() = 0;
  const QString& path() const { return path_; }
  // A save dialog whose chosen file may exist already (it is added to).
  void allow_existing() { confirm_overwrite_ = false; }

 protected:
  bool show(bool save);
  QWidget* owner_;
  QStringList filters_;
  QString title_;
  QString folder_;
  QString name_;
  QString path_;
  bool confirm_overwrite_ = true;
  QString default_suffix_;  // added by the dialog itself, before it asks to replace
};

class open_file_dialog : public file_dialog {
 public:
  using file_dialog::file_dialog;
  bool run() override { return show(false); }
};

class save_file_dialog : public file_dialog {
 public:
  // `extension` with or without its dot.
  save_file_dialog(QWidget* owner, QStringList filters, QString title, const QString& path, const QString& extension);
  bool run() override;
  // The extension is added only to a name without any ("trace" becomes
  // trace.log, trace.txt stays), where the user may choose any kind of file.
  void extension_only_without_one() { default_suffix_ = extension_.mid(1); }

 private:
  // The chosen name with its extension exists: asks whether to replace it.
  bool may_replace(const QString& path) const;
  QString extension_;
};

// `name` with `extension` (".qrto") appended unless it holds it anywhere.
QString g_with_extension(const QString& name, const QString& extension);
// "Profile Files (*.qrto)" and "All Files (*.*)" as Qt name filters.
QStringList g_profile_filters(const QString& extension);
// "All Files (*.*)" as a Qt name filter.
QString g_all_files_filter();
// "<kind> (*.<extension>)" as a Qt name filter, e.g. "Log Files (*.log)".
QString g_files_filter(const QString& kind, const QString& extension);
