#include "GUI2/g_f_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QTreeView>

#include "TK/tk_log.h"

namespace {
// The folder of the last file chosen, where the next dialog without a path starts.
QString& last_folder() {
  static QString folder;
  return folder;
}

// Wide enough for the name, size, type and date columns, each shown whole
// (the name takes what is left), within the screen.
void show_whole_columns(QFileDialog& dlg) {
  dlg.setViewMode(QFileDialog::Detail);
  QSize size(860, 480);
  if (const QScreen* screen = dlg.screen()) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  dlg.resize(size);
  if (auto* view = dlg.findChild<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}
}  // namespace

file_dialog::file_dialog(QWidget* owner, QStringList filters, QString title, const QString& path)
    : owner_(owner), filters_(std::move(filters)), title_(std::move(title)) {
  const QFileInfo info(path);
  folder_ = !path.isEmpty() ? info.absolutePath() : !last_folder().isEmpty() ? last_folder() : QDir::currentPath();
  name_ = path.isEmpty() ? QString() : info.completeBaseName();
}

bool file_dialog::show(bool save) {
  QFileDialog dlg(owner_, title_, folder_);
  dlg.setObjectName(QStringLiteral("file_dialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  dlg.setNameFilters(filters_);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!confirm_overwrite_) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (!default_suffix_.isEmpty()) dlg.setDefaultSuffix(default_suffix_);
  if (!name_.isEmpty()) dlg.selectFile(name_);
  show_whole_columns(dlg);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  path_ = dlg.selectedFiles().constFirst();
  last_folder() = QFileInfo(path_).absolutePath();
  return true;
}

save_file_dialog::save_file_dialog(QWidget* owner, QStringList filters, QString title, const QString& path,
                                   const QString& extension)
    : file_dialog(owner, std::move(filters), std::move(title), path),
      extension_(extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension) {}

bool save_file_dialog::run() {
  for (;;) {
    if (!show(true)) return false;
    if (!default_suffix_.isEmpty()) return true;  // the dialog added it and asked
    const QString chosen = path_;
    path_ = g_with_extension(chosen, extension_);
    // The dialog asked about the name as typed; the name it gets now is asked about here.
    if (path_ == chosen || !confirm_overwrite_ || may_replace(path_)) return true;
    name_ = QFileInfo(chosen).fileName();  // asked again, where the user was
    folder_ = QFileInfo(chosen).absolutePath();
  }
}

bool save_file_dialog::may_replace(const QString& path) const {
  if (!QFileInfo::exists(path)) return true;
  return QMessageBox::question(owner_, title_, QObject::tr("%1 already exists.\nDo you want to replace it?").arg(path),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString g_with_extension(const QString& name, const QString& extension) {
  return name.contains(extension) ? name : name + extension;
}

QString g_all_files_filter() { return QObject::tr("All Files (*.*)") + QStringLiteral(" (*)"); }

QString g_files_filter(const QString& kind, const QString& extension) {
  const QString pattern = QStringLiteral("*.") + extension;
  return QStringLiteral("%1 (%2) (%2)").arg(kind, pattern);
}

QStringList g_profile_filters(const QString& extension) {
  return {g_files_filter(QObject::tr("Profile Files"), extension), g_all_files_filter()};
}
