// Number texts the program shows and writes, the same in every locale: a
// decimal point ".", digits as the C locale's printf gives them. The C
// library's own formatting follows the operator's LC_NUMERIC, which the
// toolkit takes from the environment.
#pragma once
#include <string>

namespace pf {

// `value` with `decimals` digits after the point (0 to 20), as "%.*f" in
// the C locale: rounded to nearest from the value's exact binary form, a tie
// to even. Infinite and no-number values read as printf writes them ("inf",
// "-inf", "nan").
std::string FixedText(double value, int decimals);
// The same with trailing zeros and then a trailing point removed; a value
// that rounds to zero reads "0".
std::string ShortFixedText(double value, int decimals);

}  // namespace pf
