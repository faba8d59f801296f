#include "GUI2/g_pics.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor deep(18, 52, 98), mid(38, 102, 170), light(214, 232, 250), accent(242, 160, 40);

// A database drum: a cylinder of `w` by `h` with its top ellipse.
void drum(QPainter& p, QRectF r, const QColor& body) {
  const qreal lid = r.width() / 4;
  QPainterPath side;
  side.moveTo(r.left(), r.top() + lid / 2);
  side.lineTo(r.left(), r.bottom() - lid / 2);
  side.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
  side.lineTo(r.right(), r.top() + lid / 2);
  p.setPen(QPen(deep, 1.5));
  p.setBrush(body);
  p.drawPath(side);
  p.setBrush(body.lighter(130));
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

void arrow(QPainter& p, QPointF from, QPointF to, qreal width) {
  p.setPen(QPen(accent, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
  const QPointF n(-d.y(), d.x());
  QPolygonF head({to + d * width, to - d * width * 2 + n * width * 1.6, to - d * width * 2 - n * width * 1.6});
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawPolygon(head);
}
}  // namespace

QPixmap g_watermark_picture() {
  QPixmap pm(164, 400);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 400);
  g.setColorAt(0, deep);
  g.setColorAt(1, mid);
  p.fillRect(pm.rect(), g);
  drum(p, QRectF(22, 90, 56, 70), QColor(120, 160, 210));
  arrow(p, QPointF(60, 180), QPointF(100, 226), 5);
  drum(p, QRectF(86, 236, 56, 70), QColor(230, 120, 60));
  p.setPen(light);
  QFont f = p.font();
  f.setPixelSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRectF(0, 30, 164, 30), Qt::AlignCenter, QStringLiteral("Tessaly"));
  return pm;
}

QPixmap g_header_picture() {
  QPixmap pm(56, 56);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  drum(p, QRectF(4, 6, 24, 32), QColor(120, 160, 210));
  arrow(p, QPointF(22, 36), QPointF(34, 42), 3);
  drum(p, QRectF(28, 20, 24, 32), QColor(230, 120, 60));
  return pm;
}

QPixmap g_icon_picture() { return g_header_picture(); }

QPixmap g_animation_frame(int frame) {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 8; ++i) {
    const double a = (i * 45.0 - 90.0) * 3.14159265358979 / 180.0;
    const int age = (frame - i + 8) % 8;  // 0: the dot of this frame
    p.setBrush(age == 0 ? accent : QColor(38, 102, 170, 220 - age * 25));
    p.drawEllipse(QPointF(24 + 17 * std::cos(a), 24 + 17 * std::sin(a)), 4.5, 4.5);
  }
  return pm;
}
