// Conversions between texts and numbers, with the old platform's error messages.
#pragma once

#include <cstdint>
#include <string>

namespace korva {

// The whole number in text, as the old platform's StrToInt read it: optional leading spaces, an
// optional sign, then decimal digits that fit a 32-bit signed integer, or "$" and up to 32 bits
// of hexadecimal digits read as a signed value ("$FFFFFFFF" is -1); nothing after them, not even
// a blank. Throws EConvertError "'<text>' is not a valid integer value" otherwise.
int StrToInt(const std::string& text);

// As StrToInt, but answers false instead of throwing (value untouched).
bool TryStrToInt(const std::string& text, int& value);

// As StrToInt, but gives fallback for a text that is not a number.
int StrToIntDef(const std::string& text, int fallback);

// Decimal text of value ("-12").
std::string IntToStr(int64_t value);

}  // namespace korva
