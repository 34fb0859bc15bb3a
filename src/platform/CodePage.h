// Windows-1252 text: conversion to and from UTF-8, and the program's case rules.
//
// Store and filing texts are Windows-1252 byte strings. They are converted to Unicode only where
// they leave the engine (the Qt widgets, the terminal). The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters U+0081.. of the same
// value, so every byte string survives the round trip through UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// The UTF-8 form of a Windows-1252 text.
std::string Win1252ToUtf8(std::string_view text);

// The Windows-1252 form of a UTF-8 text. A character that Windows-1252 cannot hold, and every
// byte of a malformed UTF-8 sequence, becomes replacement.
std::string Utf8ToWin1252(std::string_view text, char replacement = '?');

// A Windows-1252 text with its control bytes written as visible escapes, "\x1b" for ESC: the C0
// controls but tab (0x00-0x08, 0x0A-0x1F), DEL (0x7F) and the five undefined bytes, which stand
// for C1 controls. Text shown on a terminal goes through it, so that stored bytes cannot move the
// cursor, change the window title or start any other terminal escape sequence. Tab, harmless
// and used between fields, stays.
std::string VisibleControls(std::string_view text);

// The Unicode code point of a Windows-1252 byte.
char32_t Win1252ToCodePoint(unsigned char byte);

// The upper-case form of one Windows-1252 byte under the comparison's folding: a-z to A-Z, and
// 0xE0-0xFE except 0xF7 to 0xC0-0xDE. Other bytes are unchanged.
inline unsigned char AnsiUpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  return c;
}

// The program's one case-insensitive comparison of texts (sorted volume lines, sheet-number
// groups, docket keys, titles): both texts folded with AnsiUpperChar, then compared byte by byte
// as unsigned values, a shorter text before a longer one it starts. Answers <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);

// AnsiCompareText(a, b) == 0.
bool AnsiSameText(std::string_view a, std::string_view b);

// text with every byte folded by AnsiUpperChar (same length).
std::string AnsiUpperCase(std::string_view text);

// One character with a-z upper-cased / A-Z lower-cased, every other byte unchanged.
inline char UpperAZ(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
inline char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// text with the letters a-z upper-cased and nothing else changed.
std::string UpperCaseAZ(std::string_view text);

// text with the letters A-Z lower-cased and nothing else changed.
std::string LowerCaseAZ(std::string_view text);

// A hash of text under the comparison's folding: texts that AnsiSameText finds the same hash
// alike, so a lookup by it needs no upper-cased copy of either.
size_t AnsiTextHash(std::string_view text);

// AnsiTextHash and AnsiSameText, for unordered containers of texts compared that way.
struct AnsiTextHasher {
  size_t operator()(std::string_view text) const { return AnsiTextHash(text); }
};
struct AnsiTextEqual {
  bool operator()(std::string_view a, std::string_view b) const { return AnsiSameText(a, b); }
};

// A strict weak ordering by AnsiCompareText, for std::map, std::sort and friends.
struct AnsiTextLess {
  bool operator()(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b) < 0; }
};

}  // namespace korva
