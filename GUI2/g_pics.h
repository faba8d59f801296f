// The wizard's pictures, drawn here rather than loaded: the watermark of the
// welcome and finish pages, the header picture of the other pages, the
// window icon and the eight frames of the connect animation. GUI thread.
#pragma once

#include <QPixmap>

QPixmap g_watermark_picture();
QPixmap g_header_picture();
QPixmap g_icon_picture();
// Frame 0..7 of the connect animation (a turning ring of dots).
QPixmap g_animation_frame(int frame);
