/*
 * Runs tables of cases against the line splitter, the number parsers and the formatters of the
 * table sources. SplitLine cuts a line into tokens that keep whether they were quoted; the parsers
 * turn text into values and the formatters go the other way. Both formatter tests feed the output
 * back through ParseReal or SplitLine, so writer and reader must agree. Reals are compared as
 * 32-bit patterns, which tells -0 from 0 and one NaN from another.
 */
#include "tools/tables/source_text.h"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace talven {
namespace {

TEST(TablesSourceText, SplitsLinesIntoTokens) {
  struct Case {
    std::string_view line;
    std::vector<std::pair<std::string, bool>> tokens;  // text, quoted
  };
  // Unescaped by C++, the line with the escapes reads 6 "\\\"\x00\xfF" and must give four bytes:
  // backslash, quote, 0 and 0xFF. The expected string is built with the length 4 because a plain
  // literal would end at the zero byte.
  const Case cases[] = {
      {"", {}},
      {"   # only a comment", {}},
      {"12 CS-137 1.5E+03", {{"12", false}, {"CS-137", false}, {"1.5E+03", false}}},
      {"1\tH-3\t\t2  # tabs and a comment", {{"1", false}, {"H-3", false}, {"2", false}}},
      {"3 \"A B\" x", {{"3", false}, {"A B", true}, {"x", false}}},
      {"4 \"\"", {{"4", false}, {"", true}}},
      {"5 \"# not a comment\"", {{"5", false}, {"# not a comment", true}}},
      {"6 \"\\\\\\\"\\x00\\xfF\"", {{"6", false}, {std::string("\\\"\0\xFF", 4), true}}},
      {"7 word#comment", {{"7", false}, {"word", false}}},
      {"8 \"q\"# comment right after the quote", {{"8", false}, {"q", true}}},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    std::string err;
    ASSERT_TRUE(SplitLine(c.line, &tokens, &err)) << c.line << ": " << err;
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.line;
    for (size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].text, c.tokens[i].first) << c.line << " token " << i;
      EXPECT_EQ(tokens[i].quoted, c.tokens[i].second) << c.line << " token " << i;
    }
  }
}

TEST(TablesSourceText, RejectsMalformedLines) {
  struct Case {
    std::string_view line;
    std::string_view error;  // part of the message
  };
  // A final backslash escapes nothing, so the text still counts as open. The carriage return case
  // is what a line of a CRLF file looks like once its newline is cut off.
  const Case cases[] = {
      {"1 \"open", "quoted text not closed"},
      {"1 \"ends in a backslash\\", "quoted text not closed"},
      {"1 \"bad \\q escape\"", "unknown escape \\q"},
      {"1 \"\\x4\"", "two hex digits"},
      {"1 \"a\"b", "a blank must follow the closing quote"},
      {"1 ab\"c\"", "inside a word"},
      {"1 back\\slash", "inside a word"},
      {"1 H-3\r", "carriage return"},
      {"1 \"tab\there\"", "tab inside a quoted text"},
      {"1 caf\xC3\xA9", "outside printable ASCII"},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    std::string err;
    EXPECT_FALSE(SplitLine(c.line, &tokens, &err)) << c.line;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.line << ": " << err;
  }
}

TEST(TablesSourceText, ParsesIntegersWithinThirtyTwoBits) {
  struct Case {
    std::string_view text;
    bool ok;
    int32_t value;
  };
  // The limits are tested one step either side: 2147483647 passes and 2147483648 fails,
  // -2147483648 passes and -2147483649 fails. The long run of nines overflows 64 bits as well.
  const Case cases[] = {
      {"0", true, 0},           {"17", true, 17},
      {"+5", true, 5},          {"-1", true, -1},
      {"007", true, 7},         {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},           {"-", false, 0},
      {"+-5", false, 0},        {"1.0", false, 0},
      {"1e3", false, 0},        {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a parse that returns true without storing its result is caught.
    int32_t v = 12345;
    EXPECT_EQ(ParseInteger(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(TablesSourceText, ParsesRealsToTheNearestSinglePrecisionNumber) {
  struct Case {
    std::string_view text;
    uint32_t bits;
  };
  // The smallest subnormal is about 1.4E-45; 1E-45 is 0.71 of it and so rounds up to it, not down
  // to zero. The bits: form takes the pattern as it stands, which is how NaNs and infinities are
  // written.
  const Case cases[] = {
      {"0.05", std::bit_cast<uint32_t>(0.05f)},
      {"2.0E-06", std::bit_cast<uint32_t>(2.0e-6f)},
      {"7", std::bit_cast<uint32_t>(7.0f)},
      {"-0", 0x80000000u},
      {"+1.5", std::bit_cast<uint32_t>(1.5f)},
      {"1E-45", 0x00000001u},  // the smallest subnormal
      {"3.4028235E+38", 0x7F7FFFFFu},
      {"bits:7FC00001", 0x7FC00001u},
      {"bits:ff800000", 0xFF800000u},
  };
  for (const Case& c : cases) {
    uint32_t bits = 0;
    std::string err;
    ASSERT_TRUE(ParseReal(c.text, &bits, &err)) << c.text << ": " << err;
    EXPECT_EQ(bits, c.bits) << c.text;
  }
}

TEST(TablesSourceText, RejectsRealsThatAreNotFiniteSinglePrecisionNumbers) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // Inputs that would round to infinity (1E50) or to zero (1E-50) are refused, not altered. The
  // two bits: cases fail separately, one with seven digits and one with G as its eighth.
  const Case cases[] = {
      {"1.2.3", "not a number"},        {"", "not a number"},
      {"12abc", "not a number"},        {"E5", "not a number"},
      {"1E50", "out of the single-precision range"},
      {"1E-50", "too small for single precision"},
      {"inf", "not a finite number"},   {"nan", "not a finite number"},
      {"bits:7FC0000", "eight hex digits"}, {"bits:7FC0000G", "eight hex digits"},
  };
  for (const Case& c : cases) {
    uint32_t bits = 0;
    std::string err;
    EXPECT_FALSE(ParseReal(c.text, &bits, &err)) << c.text;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << ": " << err;
  }
}

TEST(TablesSourceText, WritesRealsThatReadBackBitForBit) {
  // Covers the edges of the format: both zeros, the smallest and largest subnormal (00000001,
  // 007FFFFF), the smallest normal (00800000), the largest finite number of each sign, both
  // infinities and NaNs with different payloads.
  const uint32_t patterns[] = {
      std::bit_cast<uint32_t>(0.05f),  std::bit_cast<uint32_t>(2.0e-6f),
      std::bit_cast<uint32_t>(8000.0f), std::bit_cast<uint32_t>(0.1f),
      std::bit_cast<uint32_t>(1.0f / 3.0f), 0x00000000u, 0x80000000u,
      0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
      0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7FA00001u, 0xFFFFFFFFu,
  };
  for (uint32_t bits : patterns) {
    const std::string text = FormatReal(bits);
    uint32_t back = 0;
    std::string err;
    ASSERT_TRUE(ParseReal(text, &back, &err)) << std::hex << bits << " -> " << text << ": " << err;
    EXPECT_EQ(back, bits) << text;
    const bool finite = std::isfinite(std::bit_cast<float>(bits));
    EXPECT_EQ(text.rfind("bits:", 0) == 0, !finite) << text;
  }
  // The round trip would also accept longer forms such as 0.0500000007, so these lines pin the
  // short spelling.
  EXPECT_EQ(FormatReal(std::bit_cast<uint32_t>(0.05f)), "0.05");
  EXPECT_EQ(FormatReal(std::bit_cast<uint32_t>(2.0e-6f)), "2E-06");
  EXPECT_EQ(FormatReal(0x7FC00000u), "bits:7FC00000");
}

TEST(TablesSourceText, WritesTextsBareOrQuoted) {
  struct Case {
    std::string bytes;
    bool trim;
    std::string_view text;
  };
  // Trimming drops blanks at the end only, so "  X     " keeps its two in front. raw and chain are
  // quoted though they hold no special character, while RAW stays bare, so that rule depends on
  // case.
  const Case cases[] = {
      {"CS-137  ", true, "CS-137"},
      {"CS-137  ", false, "\"CS-137  \""},
      {"        ", true, "\"\""},
      {"A B     ", true, "\"A B\""},
      {"  X     ", true, "\"  X\""},
      {"#", true, "\"#\""},
      {"say \"hi\" \\", false, "\"say \\\"hi\\\" \\\\\""},
      {std::string("A\0\xFF\t", 4), false, "\"A\\x00\\xFF\\x09\""},
      {"raw     ", true, "\"raw\""},
      {"chain", true, "\"chain\""},
      {"RAW", true, "RAW"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatText(c.bytes, c.trim), c.text) << c.bytes;
    // What is written splits back into the same bytes.
    std::vector<Token> tokens;
    std::string err;
    ASSERT_TRUE(SplitLine(FormatText(c.bytes, c.trim), &tokens, &err)) << err;
    // An unquoted blank inside the text would give two tokens, an unquoted # none.
    ASSERT_EQ(tokens.size(), 1u);
    std::string expected = c.bytes;
    if (c.trim) expected.erase(expected.find_last_not_of(' ') + 1);  // all blanks: npos + 1 = 0
    EXPECT_EQ(tokens[0].text, expected);
  }
}

}  // namespace
}  // namespace talven
