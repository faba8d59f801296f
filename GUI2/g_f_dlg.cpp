#include "GUI2/g_f_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QObject>

#include "TK/tk_log.h"

namespace {
// The folder of the last file chosen, where the next dialog without a path starts.
QString& last_folder() {
  static QString folder;
  return folder;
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
  if (!name_.isEmpty()) dlg.selectFile(name_);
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
  if (!show(true)) return false;
  path_ = g_with_extension(path_, extension_);
  return true;
}

QString g_with_extension(const QString& name, const QString& extension) {
  return name.contains(extension) ? name : name + extension;
}

QString g_all_files_filter() { return QObject::tr("All Files (*.*)") + QStringLiteral(" (*)"); }

QStringList g_profile_filters(const QString& extension) {
  return {QObject::tr("Profile Files (.%1)").arg(extension) + QStringLiteral(" (*.%1)").arg(extension),
          g_all_files_filter()};
}
