// A Canvas for tests: draws nothing and records every operation with the font, pen and brush in
// force, so that a test checks what is drawn where without pixels. Text is measured with a fixed
// cell: each character is CharWidth() pixels wide and a line LineHeight() pixels high, both
// derived from the font size and the resolution unless set.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace korva {

class RecordingCanvas : public Canvas {
 public:
  enum class Op { FillRect, Rectangle, MoveTo, LineTo, TextOut };
  struct Call {
    Op op;
    Rect rect{};        // FillRect, Rectangle
    int x = 0, y = 0;   // MoveTo, LineTo (the end point), TextOut
    int fromX = 0, fromY = 0;  // LineTo: the start point
    std::string text{}; // TextOut
    Font font{};        // in force at the call
    Pen pen{};
    Brush brush{};
  };

  // A canvas of the given clip rectangle and resolution.
  explicit RecordingCanvas(Rect clip = Rect{0, 0, 800, 1100}, int pixelsPerInch = 96)
      : clip_(clip), ppi_(pixelsPerInch) {}

  // Fixes the text metrics: every character cellWidth wide, every text lineHeight high (0: back
  // to the derived metrics).
  void SetTextMetrics(int cellWidth, int lineHeight) {
    cellWidth_ = cellWidth;
    lineHeight_ = lineHeight;
  }
  // Width of one character and height of a line in the current font.
  int CharWidth() const;
  int LineHeight() const;

  const std::vector<Call>& Calls() const { return calls_; }
  // The TextOut calls only.
  std::vector<Call> Texts() const;
  void Clear() { calls_.clear(); }

  void FillRect(const Rect& r) override;
  void Rectangle(const Rect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  int PixelsPerInch() const override { return ppi_; }
  Rect ClipRect() const override { return clip_; }

 private:
  Call Base(Op op) const;

  Rect clip_;            // drawable area
  int ppi_;              // resolution
  int cellWidth_ = 0;    // fixed character width, 0 = derived
  int lineHeight_ = 0;   // fixed line height, 0 = derived
  int penX_ = 0, penY_ = 0;  // pen position
  std::vector<Call> calls_;  // everything drawn
};

}  // namespace korva
