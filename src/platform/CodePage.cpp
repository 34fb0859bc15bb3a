#include "platform/CodePage.h"

#include <cstdint>

namespace korva {

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes Windows-1252 leaves undefined keep their
// own value (a C1 control), so that they survive a round trip.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

void PutUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// Decodes one well-formed UTF-8 sequence at text[i]; answers its length, or 0 when malformed
// (bad lead byte, missing or bad continuation, overlong form, surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t len;
  char32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string VisibleControls(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The undefined bytes are those of 0x80..0x9F that keep their own value, a C1 control.
    const bool c1 = u >= 0x80 && u < 0xA0 && Win1252ToCodePoint(u) == u;
    const bool control = (u < 0x20 && u != '\t') || u == 0x7F || c1;
    if (!control) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  return out;
}

char32_t Win1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : byte;
}

std::string Win1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) PutUtf8(Win1252ToCodePoint(static_cast<unsigned char>(c)), out);
  return out;
}

std::string Utf8ToWin1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      out += replacement;
      ++i;
      continue;
    }
    int b = ByteOf(cp);
    out += b < 0 ? replacement : static_cast<char>(b);
    i += len;
  }
  return out;
}

namespace {

// AnsiUpperChar of every byte, for the comparisons that sort lists.
struct UpperTable {
  unsigned char upper[256];
  UpperTable() {
    for (int c = 0; c < 256; ++c) upper[c] = AnsiUpperChar(static_cast<unsigned char>(c));
  }
};
const UpperTable& Upper() {
  static const UpperTable table;
  return table;
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  const unsigned char* upper = Upper().upper;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    int ca = upper[static_cast<unsigned char>(a[i])];
    int cb = upper[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

size_t AnsiTextHash(std::string_view text) {
  // FNV-1a over the folded bytes.
  const unsigned char* upper = Upper().upper;
  uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= upper[static_cast<unsigned char>(c)];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

std::string AnsiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
  return out;
}

std::string UpperCaseAZ(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAZ(c);
  return out;
}

std::string LowerCaseAZ(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAZ(c);
  return out;
}

}  // namespace korva
