#include "platform/cp850.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>

namespace zem::platform {
namespace {

TEST(Cp850, EveryByteRoundTripsThroughUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string one(1, static_cast<char>(byte));
    int unmapped = 0;
    EXPECT_EQ(Utf8ToCp850(Cp850ToUtf8(one), '?', &unmapped), one) << byte;
    EXPECT_EQ(unmapped, 0);
  }
}

// Runs of plain ASCII go over a word at a time: a letter beyond ASCII at any offset, before,
// inside or after such a word, converts as on its own.
TEST(Cp850, TextConvertsAsItsBytes) {
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\x82';  // "é"
      std::string expected(at, 'a');
      expected += "\xc3\xa9";
      expected.append(length - at - 1, 'a');
      EXPECT_EQ(Cp850ToUtf8(text), expected) << length << " " << at;
      std::string appended = "x";
      AppendCp850AsUtf8(&appended, text);
      EXPECT_EQ(appended, "x" + expected);
    }
  }
}

TEST(Cp850, KnownCharacters) {
  struct Case {
    std::string cp850;
    std::string utf8;
  } cases[] = {
      {"\x82", "é"},     {"\x87", "ç"},           {"\x85", "à"}, {"\xa4", "ñ"},
      {"l\xfal", "l·l"}, {"\xc9\xcd\xbb", "╔═╗"}, {"\x80", "Ç"}, {"\xd4", "È"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp850ToUtf8(c.cp850), c.utf8);
    EXPECT_EQ(Utf8ToCp850(c.utf8), c.cp850);
  }
}

TEST(Cp850, ConsoleGlyphsForControlBytes) {
  EXPECT_EQ(Cp850GlyphCodePoint(16), U'►');
  EXPECT_EQ(Cp850GlyphCodePoint(17), U'◄');
  EXPECT_EQ(Cp850GlyphCodePoint(0), U' ');
  EXPECT_EQ(Cp850ToCodePoint(16), 16u);
}

TEST(Cp850, UnmappedAndMalformedInput) {
  int unmapped = 0;
  EXPECT_EQ(Utf8ToCp850("a€b", '?', &unmapped), "a?b");
  EXPECT_EQ(unmapped, 1);
  EXPECT_EQ(Utf8ToCp850("x\xff", 0), "x");
  char32_t cp = 0;
  EXPECT_EQ(DecodeUtf8("\xc3", &cp), 0);
}

// What glibc's iconv makes of UTF-8 text: the converted bytes, or the errno that stopped it
// (EILSEQ for a malformed or unmappable sequence, EINVAL for one cut short at the end).
struct Converted {
  int error = 0;
  std::string bytes;
};
Converted Iconv(const char* to, std::string_view utf8) {
  Converted result;
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    result.error = -1;
    return result;
  }
  std::string in(utf8);
  char out[64];
  char* in_at = in.data();
  char* out_at = out;
  size_t in_left = in.size(), out_left = sizeof out;
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) {
    result.error = errno;
  }
  result.bytes.assign(out, out_at);
  iconv_close(cd);
  return result;
}

TEST(Utf8Decoding, EveryCodePageByteDecodesAsIconvDoes) {
  if (Iconv("CP850", "a").error == -1) GTEST_SKIP() << "iconv has no CP850";
  for (int byte = 0; byte < 256; ++byte) {
    const std::string utf8 = Cp850ToUtf8(std::string(1, static_cast<char>(byte)));
    char32_t cp = 0;
    ASSERT_EQ(DecodeUtf8(utf8, &cp), static_cast<int>(utf8.size())) << byte;
    const Converted expected = Iconv("CP850", utf8);
    EXPECT_EQ(expected.error, 0) << byte;
    EXPECT_EQ(std::string(1, static_cast<char>(CodePointToCp850(cp))), expected.bytes) << byte;
  }
}

// The edges of well-formed UTF-8 and the malformed sequences next to them. The decoder answers
// the length and the code point where iconv converts (to UTF-32), -1 where iconv finds an illegal
// sequence and 0 where it finds one cut short.
TEST(Utf8Decoding, SequencesAreJudgedAsIconvJudgesThem) {
  if (Iconv("UTF-32BE", "a").error == -1) GTEST_SKIP() << "iconv has no UTF-32BE";
  struct Case {
    const char* name;
    std::string utf8;
    int used;
    char32_t cp;
  } cases[] = {
      {"smallest two-byte", "\xc2\x80", 2, 0x80},
      {"largest two-byte", "\xdf\xbf", 2, 0x7ff},
      {"smallest three-byte", "\xe0\xa0\x80", 3, 0x800},
      {"last before the surrogates", "\xed\x9f\xbf", 3, 0xd7ff},
      {"first after the surrogates", "\xee\x80\x80", 3, 0xe000},
      {"smallest four-byte", "\xf0\x90\x80\x80", 4, 0x10000},
      {"largest code point", "\xf4\x8f\xbf\xbf", 4, 0x10ffff},
      {"overlong NUL", "\xc0\x80", -1, 0},
      {"overlong CR", "\xc0\x8d", -1, 0},
      {"overlong DEL", "\xc1\xbf", -1, 0},
      {"overlong three-byte NUL", "\xe0\x80\x80", -1, 0},
      {"overlong three-byte U+07FF", "\xe0\x9f\xbf", -1, 0},
      {"overlong four-byte NUL", "\xf0\x80\x80\x80", -1, 0},
      {"overlong four-byte U+FFFF", "\xf0\x8f\xbf\xbf", -1, 0},
      {"high surrogate", "\xed\xa0\x80", -1, 0},
      {"low surrogate", "\xed\xbf\xbf", -1, 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", -1, 0},
      {"lead byte F5", "\xf5\x80\x80\x80", -1, 0},
      {"five-byte form", "\xf8\x88\x80\x80\x80", -1, 0},
      {"byte FE", "\xfe", -1, 0},
      {"byte FF", "\xff", -1, 0},
      {"stray continuation 80", "\x80", -1, 0},
      {"stray continuation BF", "\xbf", -1, 0},
      {"lead byte before ASCII", "\xc3(", -1, 0},
      {"two-byte cut short", "\xc3", 0, 0},
      {"three-byte cut short", "\xe2\x82", 0, 0},
      {"four-byte cut short", "\xf0\x9f\x98", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.utf8, &cp), c.used);
    const Converted iconv = Iconv("UTF-32BE", c.utf8);
    if (c.used > 0) {
      EXPECT_EQ(cp, c.cp);
      ASSERT_EQ(iconv.error, 0);
      ASSERT_EQ(iconv.bytes.size(), 4u);
      char32_t expected = 0;
      for (char b : iconv.bytes) expected = (expected << 8) | static_cast<unsigned char>(b);
      EXPECT_EQ(cp, expected);
    } else {
      EXPECT_EQ(iconv.error, c.used < 0 ? EILSEQ : EINVAL);
      // Text around it converts without a control byte in the sequence's place.
      EXPECT_EQ(Utf8ToCp850("X" + c.utf8 + "Y").find_first_of(std::string("\0\r", 2)),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zem::platform
