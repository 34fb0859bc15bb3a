/*
 * Appends one record per drawing call to a list, each started in Base with copies of the current
 * font, pen and brush, so later changes to them leave earlier records alone. MoveTo and LineTo
 * share a pen position. Text is measured with the cell from CharWidth and LineHeight.
 */
#include "platform/RecordingCanvas.h"

namespace korva {

// Derived metrics: a character is 0.6 of the font's pixel size wide (a fixed-pitch face), a line
// 1.15 of it high, at least one pixel each.
int RecordingCanvas::CharWidth() const {
  if (cellWidth_ > 0) return cellWidth_;
  // Cut to whole pixels: size 10 at 96 pixels per inch gives 5760 / 720 = 8.
  int w = font.size * ppi_ * 6 / (72 * 10);
  return w > 0 ? w : 1;
}

int RecordingCanvas::LineHeight() const {
  if (lineHeight_ > 0) return lineHeight_;
  int h = font.size * ppi_ * 115 / (72 * 100);
  return h > 0 ? h : 1;
}

RecordingCanvas::Call RecordingCanvas::Base(Op op) const {
  Call c;
  c.op = op;
  c.font = font;
  c.pen = pen;
  c.brush = brush;
  return c;
}

std::vector<RecordingCanvas::Call> RecordingCanvas::Texts() const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.op == Op::TextOut) out.push_back(c);
  return out;
}

void RecordingCanvas::FillRect(const Rect& r) {
  Call c = Base(Op::FillRect);
  c.rect = r;
  calls_.push_back(std::move(c));
}

void RecordingCanvas::Rectangle(const Rect& r) {
  Call c = Base(Op::Rectangle);
  c.rect = r;
  calls_.push_back(std::move(c));
}

void RecordingCanvas::MoveTo(int x, int y) {
  Call c = Base(Op::MoveTo);
  c.x = x;
  c.y = y;
  calls_.push_back(std::move(c));
  penX_ = x;
  penY_ = y;
}

void RecordingCanvas::LineTo(int x, int y) {
  Call c = Base(Op::LineTo);
  // Clear() keeps the pen position, so a line after it still starts where the last move or line
  // ended.
  c.fromX = penX_;
  c.fromY = penY_;
  c.x = x;
  c.y = y;
  calls_.push_back(std::move(c));
  penX_ = x;
  penY_ = y;
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  Call c = Base(Op::TextOut);
  c.x = x;
  c.y = y;
  c.text = text;
  // The measured box: "abc" at 10, 20 with an 8 by 15 cell gives 10, 20, 34, 35.
  c.rect = Rect{x, y, x + TextWidth(text), y + TextHeight(text)};
  calls_.push_back(std::move(c));
}

// Counts bytes, so a character encoded in two bytes measures two cells.
int RecordingCanvas::TextWidth(const std::string& text) { return static_cast<int>(text.size()) * CharWidth(); }

int RecordingCanvas::TextHeight(const std::string&) { return LineHeight(); }

}  // namespace korva
