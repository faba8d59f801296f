#include "GUI2/g_anim.h"

#include <QHBoxLayout>
#include <QLabel>

#include "GUI2/g_pics.h"

dlg_animation::dlg_animation(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("connect_animation"));
  auto* row = new QHBoxLayout(this);
  icon_ = new QLabel(this);
  icon_->setFixedSize(48, 48);
  row->addWidget(icon_);
  text_ = new QLabel(tr("Connecting to Oracle server.\nPlease wait..."), this);
  text_->setObjectName(QStringLiteral("text"));
  row->addWidget(text_);
  setStyleSheet(QStringLiteral("dlg_animation { border: 1px solid palette(mid); }"));
  timer_.setInterval(interval_ms);
  connect(&timer_, &QTimer::timeout, this, &dlg_animation::advance);
}

void dlg_animation::set_text(const QString& text) { text_->setText(text); }

void dlg_animation::finish() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        timer_.stop();
        frame_ = -1;
        done(0);
      },
      Qt::QueuedConnection);
}

void dlg_animation::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  frame_ = -1;
  advance();
  timer_.start();
}

void dlg_animation::advance() {
  frame_ = (frame_ + 1) % frames;
  icon_->setPixmap(g_animation_frame(frame_));
}
