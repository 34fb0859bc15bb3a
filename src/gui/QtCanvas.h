// The Canvas on a QPainter: a list line on the screen, an image, a printer page or a PDF file.
// Texts are Windows-1252 and are converted at this boundary; font sizes are points at the
// canvas's resolution, so a 9-point font is 12 pixels on a 96-pixel-per-inch screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <memory>

#include "platform/Canvas.h"

namespace korva {

class QtCanvas : public Canvas {
 public:
  // Draws on painter (which must outlive the canvas) at pixelsPerInch, clipped to clip.
  QtCanvas(QPainter& painter, Rect clip, int pixelsPerInch = 96);

  void FillRect(const Rect& r) override;
  void Rectangle(const Rect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  int PixelsPerInch() const override { return ppi_; }
  Rect ClipRect() const override { return clip_; }

  // The canvas of one page of layout drawn by painter at pixelsPerInch: the layout's paint
  // rectangle, from its top left corner.
  static std::unique_ptr<QtCanvas> OfPage(QPainter& painter, const QPageLayout& layout, int pixelsPerInch);

  static QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }
  // The Qt font of a canvas font at a resolution.
  static QFont ToQFont(const Font& font, int pixelsPerInch);
  static QString ToQString(const std::string& win1252);

 private:
  void ApplyFont();

  QPainter& painter_;
  Rect clip_;
  int ppi_;
  int penX_ = 0, penY_ = 0;  // pen position of MoveTo / LineTo
};

// A canvas for measuring text only (no painter in sight): a QImage-backed QtCanvas.
// Not copyable nor movable: it owns its image and painter, and the canvas it hands out points
// into them.
class QtMeasureCanvas {
 public:
  QtMeasureCanvas();
  ~QtMeasureCanvas();
  QtMeasureCanvas(const QtMeasureCanvas&) = delete;
  QtMeasureCanvas& operator=(const QtMeasureCanvas&) = delete;
  Canvas& canvas();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;  // the image, its painter and the canvas on them
};

}  // namespace korva
