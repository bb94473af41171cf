// Numbers and letter case of the simulator's texts (sim.txt, component
// values, meter commands and replies), the same in every locale of any host
// process: the C library's own follow the host's LC_NUMERIC and LC_CTYPE.
#pragma once
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace sim {

inline std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

inline std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

namespace detail {
// Leading blanks and an optional sign: the position after them, or npos
// when a second sign follows (which from_chars would take).
inline size_t SkipSign(std::string_view text, bool& negative) {
  size_t p = text.find_first_not_of(" \t");
  if (p == std::string_view::npos) return p;
  negative = text[p] == '-';
  if (text[p] == '-' || text[p] == '+') ++p;
  return p < text.size() && (text[p] == '-' || text[p] == '+') ? std::string_view::npos : p;
}
}  // namespace detail

// The decimal number at the start of `text` ("2.2", "-1e-3", " +5"): how
// many characters it takes, 0 when there is none.
inline size_t ReadNumber(std::string_view text, double& value) {
  bool negative = false;
  const size_t p = detail::SkipSign(text, negative);
  if (p == std::string_view::npos) return 0;
  double v = 0;
  const auto r = std::from_chars(text.data() + p, text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0;
  value = negative ? -v : v;
  return static_cast<size_t>(r.ptr - text.data());
}

// The same for a decimal integer.
inline size_t ReadInteger(std::string_view text, long long& value) {
  bool negative = false;
  const size_t p = detail::SkipSign(text, negative);
  if (p == std::string_view::npos) return 0;
  long long v = 0;
  const auto r = std::from_chars(text.data() + p, text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0;
  value = negative ? -v : v;
  return static_cast<size_t>(r.ptr - text.data());
}

}  // namespace sim
