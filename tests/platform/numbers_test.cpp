// Number texts: what the C locale's printf writes, in every locale.
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "locales.h"

namespace {

// Values the program writes (float shares and versions widened to double,
// meter readings), halves that tie in binary, and some beyond.
std::vector<double> sampleValues() {
  // The fixed values include halves that binary holds exactly (0.125, 0.375) and decimals that
  // binary holds a little above or below their digits (2.675, 1.005). They also include the
  // smallest subnormal 5e-324 and float literals widened to double, whose binary tail shows at
  // high decimal counts.
  std::vector<double> v = {0,         -0.0,      0.5,    1.5,         2.5,     -2.5,     0.125,
                           0.375,     2.675,     1.005,  1e-7,        -1e-12,  0.004567, -0.004567,
                           1e22,      -1e300,    5e-324, 1234567.875, 25.001f, 25.002f,  5.0008f,
                           94.73684f, 5.263158f, 10.039, 1e15 + 0.5};
  // Steps of 7 from -20000 to 19998 give 5715 three-decimal values between -20 and 20.
  for (int k = -20000; k <= 20000; k += 7) v.push_back(k / 1000.0);
  // Shares are computed in float and then widened. Pins 1 to 40, each with counts 0 to pins, add
  // 860 values.
  for (int pins = 1; pins <= 40; ++pins)
    for (int count = 0; count <= pins; ++count) v.push_back(float(count) / float(pins) * 100.0f);
  // This adds 154 values, from 0 to 1.989 seconds.
  for (int ms = 0; ms <= 2000; ms += 13) v.push_back(ms / 1000.0);
  return v;
}

TEST(NumberText, FixedTextIsThePrintfOfTheCLocaleInEveryLocale) {
  const std::vector<double> values = sampleValues();
  std::vector<std::string> expected;
  // Both loops walk decimals and values in the same order, because k indexes expected by that
  // order.
  for (int decimals = 0; decimals <= 10; ++decimals)
    for (double v : values) {
      // 400 chars fits the longest text: -1e300 at 10 decimals is 1 sign, 301 digits, the point
      // and 10 decimals, plus the terminator.
      char text[400];
      std::snprintf(text, sizeof text, "%.*f", decimals, v);  // this process is in the C locale here
      expected.push_back(text);
    }
  for (const std::string& locale : yrmtest::kTextLocales) {
    SCOPED_TRACE(locale);
    yrmtest::CLocale in(locale);
    size_t k = 0, wrong = 0;
    for (int decimals = 0; decimals <= 10; ++decimals)
      for (double v : values) {
        const std::string text = pf::FixedText(v, decimals);
        // The && reports only the first five wrong texts of each locale.
        if (text != expected[k] && ++wrong <= 5)
          ADD_FAILURE() << decimals << " decimals: " << text << " for " << expected[k];
        ++k;
      }
  }
}

// The cases expect -1e-12 and -0.0 to round to "0" with no sign. They expect 1e20 to keep all its
// integer digits, and 0.1f to show its widened binary tail.
TEST(NumberText, ShortFixedTextDropsTrailingZeros) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {10, 10, "10"},
      {-0.004567, 10, "-0.004567"},
      {1.23456789012, 10, "1.2345678901"},
      {-1e-12, 10, "0"},
      {0.1f, 10, "0.1000000015"},
      {2.5, 1, "2.5"},
      {100, 2, "100"},
      {-0.0, 3, "0"},
      {1e20, 10, "100000000000000000000"},
  };
  for (const std::string& locale : yrmtest::kTextLocales) {
    yrmtest::CLocale in(locale);
    for (const auto& c : cases)
      EXPECT_EQ(pf::ShortFixedText(c.value, c.decimals), c.text) << locale << " " << c.text;
  }
}

}  // namespace
