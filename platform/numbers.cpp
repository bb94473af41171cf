/*
 * Formats doubles as fixed-point texts through std::to_chars, which is locale-independent, and can
 * then trim trailing zeros.
 */
#include "platform/numbers.h"

#include <algorithm>
#include <charconv>

namespace pf {

std::string FixedText(double value, int decimals) {
  // The clamp keeps sign, 309 digits, point and 20 decimals within the 340-byte buffer.
  decimals = std::clamp(decimals, 0, 20);
  // The largest double has 309 digits before the point.
  char text[340];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, r.ptr);
}

std::string ShortFixedText(double value, int decimals) {
  std::string text = FixedText(value, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // -0.001 at 2 decimals gives "-0.00", trimmed to "-0", returned as "0".
  return text == "-0" ? "0" : text;
}

}  // namespace pf
