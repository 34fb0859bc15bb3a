// A surface to draw on: the printer page, an owner-drawn list line, the print image. The sheet
// printer and the list drawing code draw through this interface; the desktop application draws
// on a QPainter (QtCanvas), tests on a RecordingCanvas.
//
// Coordinates are device pixels, x to the right and y down. The canvas carries the current font,
// pen and brush, as the old platform's canvas did; the drawing operations use them.
#pragma once

#include <cstdint>
#include <string>

namespace korva {

// A colour as red, green and blue, 0..255 each.
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  static constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color{r, g, b}; }
  friend constexpr bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

namespace colors {
constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};
constexpr Color kGray{128, 128, 128};
constexpr Color kSilver{192, 192, 192};
constexpr Color kRed{255, 0, 0};
constexpr Color kMaroon{128, 0, 0};
constexpr Color kGreen{0, 128, 0};
constexpr Color kLime{0, 255, 0};
constexpr Color kBlue{0, 0, 255};
constexpr Color kNavy{0, 0, 128};
constexpr Color kPurple{128, 0, 128};
constexpr Color kFuchsia{255, 0, 255};
constexpr Color kTeal{0, 128, 128};
constexpr Color kAqua{0, 255, 255};
constexpr Color kOlive{128, 128, 0};
constexpr Color kYellow{255, 255, 0};
}  // namespace colors

// A rectangle from (left, top) to (right, bottom), right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Font style bits.
enum FontStyle : uint8_t {
  kFontNormal = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

struct Font {
  std::string name = "Arial";  // face name ("Courier New", "Times New Roman", "Arial")
  int size = 10;               // points
  uint8_t style = kFontNormal; // FontStyle bits
  Color color = colors::kBlack;
  friend bool operator==(const Font& a, const Font& b) {
    return a.name == b.name && a.size == b.size && a.style == b.style && a.color == b.color;
  }
};

enum class PenStyle { Solid, Dot, Clear };
struct Pen {
  Color color = colors::kBlack;
  int width = 1;  // pixels
  PenStyle style = PenStyle::Solid;
};

enum class BrushStyle { Solid, Clear };
struct Brush {
  Color color = colors::kWhite;
  BrushStyle style = BrushStyle::Solid;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  Font font;    // used by TextOut, TextWidth, TextHeight
  Pen pen;      // used by Rectangle and LineTo
  Brush brush;  // used by FillRect, Rectangle and behind TextOut

  // Fills r with the brush (no outline).
  virtual void FillRect(const Rect& r) = 0;
  // Draws the rectangle's outline with the pen and fills its inside with the brush (a clear
  // brush leaves it as it is).
  virtual void Rectangle(const Rect& r) = 0;
  // Moves the pen to (x, y) without drawing; LineTo draws from there to (x, y) and moves on.
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Writes text with the font, its top-left corner at (x, y), on the brush unless the brush is
  // clear. Text is Windows-1252.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Width and height in pixels of text in the font.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  // The font resolution in pixels per inch (96 on a screen, 300 or 600 on a printer).
  virtual int PixelsPerInch() const = 0;
  // The drawable area (for a printer: the page).
  virtual Rect ClipRect() const = 0;
};

// text as it fits into width pixels in the canvas's font: whole when it fits, else its longest
// beginning (trailing blanks dropped) followed by the ellipsis character that fits, or "" when
// not even the ellipsis does. Text is Windows-1252.
inline std::string FitToWidth(Canvas& canvas, const std::string& text, int width) {
  if (canvas.TextWidth(text) <= width) return text;
  const std::string ellipsis = "\x85";
  if (canvas.TextWidth(ellipsis) > width) return {};
  size_t lo = 0, hi = text.size();  // text[0, lo) + ellipsis fits; text[0, hi) + ellipsis does not
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (canvas.TextWidth(text.substr(0, mid) + ellipsis) <= width)
      lo = mid;
    else
      hi = mid;
  }
  std::string cut = text.substr(0, lo);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + ellipsis;
}

}  // namespace korva
