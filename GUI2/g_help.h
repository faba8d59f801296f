// The wizard's help: HTML pages, one per topic number ("1001.html") and
// "index.html" for the default topic, in share/tessaly/help/ beside the
// program's bin/ folder (the same layout in the build tree and installed).
// Shown in a QTextBrowser window of the wizard. GUI thread only.
#pragma once

#include <QPointer>
#include <QString>

class QTextBrowser;

// The readable page of `topic` (0: the default page), or empty.
QString g_help_file(int topic);
// Shows `file` in `browser`, creating the window when there is none.
void g_show_help(QPointer<QTextBrowser>& browser, const QString& file, const QString& title);
