#include "GUI2/g_help.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

QString g_help_file(int topic) {
  const QString name = topic > 0 ? QString::number(topic) + QStringLiteral(".html") : QStringLiteral("index.html");
  const QFileInfo file(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly/help/") + name);
  return file.isFile() && file.isReadable() ? file.canonicalFilePath() : QString();
}

void g_show_help(QPointer<QTextBrowser>& browser, const QString& file, const QString& title) {
  if (!browser) {
    browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("help"));
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setOpenExternalLinks(true);
    browser->resize(640, 480);
  }
  browser->setWindowTitle(title);
  browser->setSource(QUrl::fromLocalFile(file));
  browser->show();
  browser->raise();
}
