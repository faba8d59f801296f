// The wizard's help: HTML pages, one per topic number ("1001.html") and
// "index.html" for the default topic, in share/tessaly/help/ beside the
// program's bin/ folder (the same layout in the build tree and installed).
// Shown in a QTextBrowser window of the wizard: a window of its own that
// the wizard owns, so that it can be read, scrolled, followed by its links
// and closed beside the wizard, which runs modally. GUI thread only.
#pragma once

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

// The readable page of `topic` (0: the default page), or empty.
QString g_help_file(int topic);
// Shows `file` in `browser`, creating the window beside `owner` when there
// is none; `raise` brings it to the front (not when it follows the page).
// The keyboard stays with the wizard: the window is not activated.
void g_show_help(QPointer<QTextBrowser>& browser, const QString& file, const QString& title, QWidget* owner,
                 bool raise = true);
