// g_text_block: a read-only block of text on a page that wraps to the page's
// width, inside words too: a 128-character table name or a long path is
// broken across lines rather than cut off at the page's edge. It is as tall
// as its text, up to `max_lines` lines, beyond which it scrolls, and at
// least `min_lines` tall, so that a line that changes while the page is
// shown (a status line) keeps the layout still; the text can be selected
// and copied as it stands. GUI thread only.
#pragma once

#include <QTextEdit>

class g_text_block : public QTextEdit {
  Q_OBJECT
 public:
  explicit g_text_block(QWidget* parent = nullptr, int max_lines = 12, int min_lines = 0);

  void set_text(const QString& text);
  QString text() const { return toPlainText(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The height the text needs at the present width, within min_lines_ and
  // max_lines_.
  int fitting_height() const;
  void fit();
  int max_lines_;
  int min_lines_;
};
