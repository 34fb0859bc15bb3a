/*
 * Parses whole numbers by hand, digit by digit, and prints them back. TryStrToInt holds the one
 * parser; the throwing and the defaulting form only wrap it, so a change to the accepted grammar
 * reaches them all.
 */
#include "platform/Convert.h"

#include <cstdint>

#include "platform/Errors.h"

namespace korva {

bool TryStrToInt(const std::string& text, int& value) {
  // Leading blanks are skipped, as the old platform skipped them: spaces only, nothing after the
  // digits.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  if (text[i] == '$') {
    // Hexadecimal: up to 32 bits, read as a signed value.
    ++i;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      v = v * 16 + digit;
      // Tested after each digit, so v cannot overflow int64_t however long the text is.
      if (v > 0xFFFFFFFFLL) return false;
    }
    int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // Hexadecimal 80000000 reads as INT32_MIN, whose negation does not fit 32 bits.
    if (negative && bits == INT32_MIN) return false;
    value = negative ? -bits : bits;
    return true;
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // 2147483648 passes here because a minus sign makes it the smallest int; without one the test
    // after the loop refuses it.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

int StrToIntDef(const std::string& text, int fallback) {
  int value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

}  // namespace korva
