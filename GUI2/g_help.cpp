#include "GUI2/g_help.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

QString g_help_file(int topic) {
  const QString name = topic > 0 ? QString::number(topic) + QStringLiteral(".html") : QStringLiteral("index.html");
  const QFileInfo file(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly/help/") + name);
  return file.isFile() && file.isReadable() ? file.canonicalFilePath() : QString();
}

namespace {
// Right of the owner when the screen has room, else left of it.
void place_beside(QWidget* window, const QWidget* owner) {
  const QScreen* screen = owner->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const QRect beside = owner->frameGeometry();
  int x = beside.right() + 8;
  if (x + window->width() > free.right()) x = std::max(free.left(), beside.left() - 8 - window->width());
  window->move(x, std::clamp(beside.top(), free.top(), std::max(free.top(), free.bottom() - window->height())));
}
}  // namespace

void g_show_help(QPointer<QTextBrowser>& browser, const QString& file, const QString& title, QWidget* owner,
                 bool raise) {
  if (!browser) {
    // A window the modal wizard owns is not blocked by it, and stays above it.
    browser = new QTextBrowser(owner);
    browser->setWindowFlags(Qt::Window);
    browser->setObjectName(QStringLiteral("help"));
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setOpenExternalLinks(true);
    browser->resize(560, 480);
    if (owner) place_beside(browser, owner);
  }
  browser->setWindowTitle(title);
  browser->setSource(QUrl::fromLocalFile(file));
  browser->show();
  if (!raise) return;
  browser->raise();
  browser->activateWindow();
}
