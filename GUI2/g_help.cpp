#include "GUI2/g_help.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <algorithm>

QString g_help_file(int topic) {
  const QString name = topic > 0 ? QString::number(topic) + QStringLiteral(".html") : QStringLiteral("index.html");
  const QFileInfo file(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly/help/") + name);
  return file.isFile() && file.isReadable() ? file.canonicalFilePath() : QString();
}

namespace {
// On the side of the owner with more room, narrowed to fit there (down to
// a readable width), so that it covers as little of the wizard as it can.
void place_beside(QWidget* window, const QWidget* owner) {
  const QScreen* screen = owner->screen();
  if (!screen) return;
  constexpr int gap = 8, narrowest = 360;
  const QRect free = screen->availableGeometry();
  const QRect beside = owner->frameGeometry();
  const int right_room = free.right() - beside.right() - gap;
  const int left_room = beside.left() - free.left() - gap;
  const int room = std::max(right_room, left_room);
  window->resize(std::clamp(room, narrowest, window->width()), window->height());
  const int x = right_room >= left_room ? beside.right() + gap : beside.left() - gap - window->width();
  window->move(std::clamp(x, free.left(), std::max(free.left(), free.right() - window->width())),
               std::clamp(beside.top(), free.top(), std::max(free.top(), free.bottom() - window->height())));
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
    // Shown beside the wizard, not in its place: the keyboard stays with the wizard.
    browser->setAttribute(Qt::WA_ShowWithoutActivating);
    browser->setOpenExternalLinks(true);
    browser->resize(560, 480);
  }
  const bool placed = browser->isVisible();
  const bool owner_active = owner && owner->isActiveWindow();
  browser->setWindowTitle(title);
  browser->setSource(QUrl::fromLocalFile(file));
  // Placed before it is shown too: the window manager then takes the place
  // as the program's, also when it maps the window later than show returns.
  if (!placed && owner) place_beside(browser, owner);
  browser->show();
  // Placed once shown: a window manager places a new window by itself.
  if (!placed && owner) place_beside(browser, owner);
  if (raise) browser->raise();
  // Some window systems activate a new window all the same: the keyboard goes back.
  if (owner_active)
    QTimer::singleShot(0, owner, [owner] {
      if (!owner->isActiveWindow()) owner->activateWindow();
    });
}
