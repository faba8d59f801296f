#include "GUI2/g_text_block.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

g_text_block::g_text_block(QWidget* parent, int max_lines, int min_lines)
    : QTextEdit(parent), max_lines_(max_lines), min_lines_(min_lines) {
  setReadOnly(true);
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::NoFocus);  // Return and the access keys stay with the wizard
  // Drawn as a label is: on the page's own background.
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  document()->setDocumentMargin(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
}

void g_text_block::set_text(const QString& text) {
  if (text == toPlainText()) return;  // a line refreshed by a timer keeps its selection
  setPlainText(text);
  fit();
}

int g_text_block::fitting_height() const {
  const int line = QFontMetrics(font()).lineSpacing();
  const int text_height = static_cast<int>(document()->size().height() + 0.5);
  return std::clamp(text_height, line * min_lines_, line * std::max(min_lines_, max_lines_)) + 2 * frameWidth();
}

void g_text_block::fit() {
  const int height = fitting_height();
  if (height != this->height() || minimumHeight() != height) {
    setFixedHeight(height);
    updateGeometry();
  }
}

void g_text_block::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  fit();  // a new width wraps the text anew
}

QSize g_text_block::sizeHint() const { return {QFontMetrics(font()).averageCharWidth() * 40, fitting_height()}; }

QSize g_text_block::minimumSizeHint() const { return {0, fitting_height()}; }
