/*
 * Carries out canvas drawing calls on a borrowed QPainter. Pen, brush and font are read from the
 * canvas's own fields at each call, so a changed field shows in the next drawing. Measuring text
 * uses the same font conversion as drawing it.
 */
#include "gui/QtCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>

#include <memory>

#include "gui/FontFaces.h"
#include "platform/CodePage.h"

namespace korva {

QtCanvas::QtCanvas(QPainter& painter, Rect clip, int pixelsPerInch)
    : painter_(painter), clip_(clip), ppi_(pixelsPerInch) {}

QString QtCanvas::ToQString(const std::string& win1252) {
  return QString::fromStdString(Win1252ToUtf8(win1252));
}

QFont QtCanvas::ToQFont(const Font& font, int pixelsPerInch) {
  QFont f(InstalledFamily(ToQString(font.name)));
  f.setStyleHint(font.name == "Courier New" ? QFont::TypeWriter
                 : font.name == "Times New Roman" ? QFont::Serif
                                                  : QFont::SansSerif);
  // Points become whole pixels, rounded down: 10 points at 300 per inch is 10 * 300 / 72 = 41. Qt
  // does not accept a pixel size of zero or less, hence the minimum of 1.
  f.setPixelSize(std::max(1, font.size * pixelsPerInch / 72));
  f.setBold(font.style & kFontBold);
  f.setItalic(font.style & kFontItalic);
  f.setUnderline(font.style & kFontUnderline);
  f.setStrikeOut(font.style & kFontStrikeOut);
  return f;
}

void QtCanvas::ApplyFont() {
  painter_.setFont(ToQFont(font, ppi_));
  painter_.setPen(ToQColor(font.color));
}

std::unique_ptr<QtCanvas> QtCanvas::OfPage(QPainter& painter, const QPageLayout& layout, int pixelsPerInch) {
  // Only the size is used: the painter's origin already lies at the top left of the paint
  // rectangle, inside the margins.
  const QRect r = layout.paintRectPixels(pixelsPerInch);
  return std::make_unique<QtCanvas>(painter, Rect{0, 0, r.width(), r.height()}, pixelsPerInch);
}

void QtCanvas::FillRect(const Rect& r) {
  if (brush.style == BrushStyle::Clear) return;
  painter_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(brush.color));
}

void QtCanvas::Rectangle(const Rect& r) {
  FillRect(r);
  if (pen.style == PenStyle::Clear) return;
  QPen p(ToQColor(pen.color));
  p.setWidth(pen.width);
  p.setStyle(pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  painter_.setPen(p);
  painter_.setBrush(Qt::NoBrush);
  // Qt's outline with a one-pixel pen reaches one pixel beyond the given width and height, so a
  // Rect 10 wide is passed as 9 and covers columns 0 to 9.
  painter_.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void QtCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void QtCanvas::LineTo(int x, int y) {
  QPen p(ToQColor(pen.color));
  p.setWidth(pen.width);
  p.setStyle(pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  painter_.setPen(p);
  painter_.drawLine(penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
  ApplyFont();
  const QString s = ToQString(text);
  const QFontMetrics m = painter_.fontMetrics();
  const QRect box(x, y, m.horizontalAdvance(s), m.height());
  if (brush.style == BrushStyle::Solid) painter_.fillRect(box, ToQColor(brush.color));
  // drawText wants the baseline, while y is the top of the text, so the ascent is added.
  painter_.drawText(QPoint(x, y + m.ascent()), s);
}

int QtCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(ToQFont(font, ppi_)).horizontalAdvance(ToQString(text));
}

int QtCanvas::TextHeight(const std::string&) { return QFontMetrics(ToQFont(font, ppi_)).height(); }

// Declaration order matters: the painter needs the image and the canvas needs the painter.
// Destruction runs in reverse, so the painter ends before its image goes.
struct QtMeasureCanvas::Impl {
  QImage image{1, 1, QImage::Format_RGB32};
  QPainter painter{&image};
  QtCanvas canvas{painter, Rect{0, 0, 1, 1}};
};

QtMeasureCanvas::QtMeasureCanvas() : impl_(std::make_unique<Impl>()) {}

QtMeasureCanvas::~QtMeasureCanvas() = default;

Canvas& QtMeasureCanvas::canvas() { return impl_->canvas; }

}  // namespace korva
