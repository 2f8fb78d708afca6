/*
 * Tests the packed-digit and packed-date routines: packing and unpacking digits, weekdays and date
 * distances, reading and checking typed dates, formatting in each session language and under the
 * user file's display settings, code packing and the date field's text. Fixed tables pin known
 * answers. Seeded random runs check round trips, ordering and agreement with std::chrono's
 * calendar. Fixtures built on DateTest reset the program state around each test and fix "today"
 * through fake services, since two-digit years are widened around it.
 */
#include "format/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "format/date_words.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/case_name.h"
#include "support/fake_services.h"

namespace zem {
namespace {

namespace chr = std::chrono;

// Lets the tables write dates as readable "YYYYMMDD" digits.
std::string Packed(const char* digits) {
  return PackDigits(digits);
}

// Tests run with a fixed "today" and a fresh date display state.
class DateTest : public ::testing::Test {
 protected:
  // Reset both before and after, so display settings read from a user file in one test cannot leak
  // into the next.
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
  // Only the year matters to the tests; today is always 15 June of it.
  void SetYear(int year) { services_.clock.SetToday({year, 6, 15}); }
  void SetUserFile(const std::string& contents) {
    // The root variable points at C:\VAK\, so the settings file is found under it in the fake file
    // system.
    services_.env.Set("VAKROOT", "C:\\VAK\\");
    services_.files.AddFile("C:\\VAK\\Nera.ini", contents);
  }

  platform::FakeServices services_;
};

// --- packed digits -------------------------------------------------------------------------

TEST(PackDigitsTest, PacksTwoDigitsPerByte) {
  struct Case {
    std::string text;
    std::string packed;
  };
  // Text is trimmed and right-aligned before packing, so "  12" and "12  " both give the same two
  // bytes as "0012". The packed length is half the text length rounded up: "123" takes 2 bytes and
  // "7" takes 1.
  const Case cases[] = {
      {"00000000", "\x80\x80\x80\x80"},
      {"  12", "\x80\x8c"},
      {"20240101", "\x94\x98\x81\x81"},
      {"123", "\x8c\x9e"},   // odd: last digit is the tens of the last byte
      {" 1 2", "\x81\x82"},  // trimmed, right-aligned, inner blank read as 0
      {"12  ", "\x80\x8c"},  // trailing blanks move the digits right
      {"9999", "\xe3\xe3"},
      {"ab", "\x80"},  // non-digits count 0
      {"", ""},
      {"7", "\xc6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDigits(c.text), c.packed) << "\"" << c.text << "\"";
  }
}

TEST(UnpackDigitsTest, WritesTwoDigitsPerByte) {
  struct Case {
    std::string packed;
    std::string digits;
  };
  // Every byte unpacks to exactly two digits, including bytes PackDigits never writes, so the
  // output is always twice the input length.
  const Case cases[] = {{"\x80\x80\x80\x80", "00000000"},
                        {"\x80\x8c", "0012"},
                        {"\x94\x98\x81\x81", "20240101"},
                        {"\xe3", "99"},
                        {"\xff", "27"},
                        {"", ""},
                        {std::string("\x00\x05", 2), "0005"}};
  for (const Case& c : cases) EXPECT_EQ(UnpackDigits(c.packed), c.digits);
}

// Seeded so that failures reproduce. For random digit strings of 1 to 12 characters, the packed
// length is half rounded up. Unpacking returns the text with a trailing 0 for an odd length ("123"
// comes back as "1230"), and every byte lies in 0x80..0xe3.
TEST(PackDigitsProperty, RoundTripsAndKeepsNumericOrder) {
  std::mt19937 random(1234);
  for (int i = 0; i < 5000; ++i) {
    size_t length = std::uniform_int_distribution<size_t>(1, 12)(random);
    std::string a, b;
    for (size_t k = 0; k < length; ++k) {
      a += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
      b += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
    }
    std::string packed = PackDigits(a);
    ASSERT_EQ(packed.size(), (length + 1) / 2);
    ASSERT_EQ(UnpackDigits(packed), length % 2 == 0 ? a : a + "0") << a;
    for (char byte : packed) {
      ASSERT_GE(static_cast<unsigned char>(byte), 0x80);
      ASSERT_LE(static_cast<unsigned char>(byte), 0xe3);
    }
    // Equal-length numbers sort like their packed strings.
    ASSERT_EQ(a < b, PackDigits(a) < PackDigits(b)) << a << " " << b;
  }
  // Each of the 100 bytes from 0x80 to 0xe3 survives unpacking and packing again unchanged.
  for (int byte = 0x80; byte <= 0xe3; ++byte) {
    std::string packed(1, static_cast<char>(byte));
    ASSERT_EQ(PackDigits(UnpackDigits(packed)), packed);
  }
}

// --- weekday and difference ----------------------------------------------------------------

TEST(DayOfWeekTest, KnownDays) {
  struct Case {
    const char* date;
    int16_t weekday;
  };
  // Weekdays run from 1 for Monday to 7 for Sunday: 1 and 7 January 2024 give 1 and 7. 4 and 15
  // October 1582 give 4 and 5, consecutive weekdays across the reform.
  const Case cases[] = {{"20240101", 1}, {"20240107", 7}, {"15821015", 5}, {"15821004", 4},
                        {"20000229", 2}, {"19000301", 4}, {"10000101", 1}, {"20261208", 2}};
  for (const Case& c : cases) EXPECT_EQ(DayOfWeek(Packed(c.date)), c.weekday) << c.date;
}

TEST(DateDiffTest, KnownDistances) {
  struct Case {
    const char* first;
    const char* second;
    const char* unit;
    int32_t expected;
  };
  // The order of the two dates does not matter, and the unit letter is read in either case. "M"
  // counts changes of month number, so 31 January to 1 February is already 1. "A" counts whole
  // years completed: 6 May 2000 to 5 May 2024 is 23, and a day earlier start gives 24. An unknown
  // unit gives 0. Before the reform the Julian rule holds, so 1500 has 366 days.
  const Case cases[] = {
      {"20240301", "20240228", "D", 2},   {"20240228", "20240301", "d", 2},
      {"20230228", "20230301", "D", 1},   {"20240131", "20240201", "M", 1},
      {"20000506", "20240505", "A", 23},  {"20000505", "20240505", "a", 24},
      {"20240505", "20000506", "A", 23},  {"20240101", "20240101", "D", 0},
      {"20231231", "20240101", "D", 1},   {"20000101", "20010101", "D", 366},
      {"19000101", "19010101", "D", 365}, {"15000101", "15010101", "D", 366},  // Julian leap
      {"15821004", "15821015", "D", 11},  // the dropped days are counted
      {"20240101", "20241231", "M", 11},  {"20240101", "20250101", "X", 0},
      {"20240615", "20250614", "A", 0},   {"20240615", "20250615", "A", 1},
      {"20240101", "20240101", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateDiff(Packed(c.first), Packed(c.second), c.unit), c.expected)
        << c.first << " " << c.second << " " << c.unit;
  }
}

// Formats a std::chrono date as "YYYYMMDD" and packs it, so chrono dates can feed the routines
// under test.
std::string PackYmd(const chr::year_month_day& date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return PackDigits(digits);
}

// Gregorian dates after the reform agree with the standard library's calendar.
TEST(DateProperty, DaysAndWeekdaysAgreeWithStdChrono) {
  // Random days run from 15 October 1582 to 31 December 9999. std::chrono uses the proleptic
  // Gregorian calendar, so no earlier day would agree with the code's Julian reckoning.
  std::mt19937 random(15821015);
  const chr::sys_days first_day = chr::year{1582} / chr::October / 15;
  const chr::sys_days last_day = chr::year{9999} / chr::December / 31;
  const int span = (last_day - first_day).count();
  std::uniform_int_distribution<int> offset(0, span);
  for (int i = 0; i < 5000; ++i) {
    const chr::sys_days a = first_day + chr::days{offset(random)};
    const chr::sys_days b = first_day + chr::days{offset(random)};
    const std::string packed_a = PackYmd(chr::year_month_day{a});
    const std::string packed_b = PackYmd(chr::year_month_day{b});
    // Compared with the absolute difference, since DateDiff's distance does not depend on order.
    const int expected = std::abs((a - b).count());
    ASSERT_EQ(DateDiff(packed_a, packed_b, "D"), expected)
        << UnpackDigits(packed_a) << " " << UnpackDigits(packed_b);
    // iso_encoding numbers Monday 1 to Sunday 7, the same scale DayOfWeek answers in.
    ASSERT_EQ(DayOfWeek(packed_a), static_cast<int16_t>(chr::weekday{a}.iso_encoding()))
        << UnpackDigits(packed_a);
  }
  // Every day of a few whole years, leap days and century years included.
  for (int year : {1583, 1600, 1700, 1900, 2000, 2024, 2100}) {
    const chr::sys_days start = chr::year{year} / chr::January / 1;
    // 400 days from 1 January run past the year's end, so each run also crosses into the following
    // year.
    for (int k = 0; k < 400; ++k) {
      const chr::sys_days day = start + chr::days{k};
      const std::string packed = PackYmd(chr::year_month_day{day});
      ASSERT_EQ(DateDiff(PackYmd(chr::year_month_day{start}), packed, "D"), k);
      ASSERT_EQ(DayOfWeek(packed), static_cast<int16_t>(chr::weekday{day}.iso_encoding()));
    }
  }
}

// --- typed dates ---------------------------------------------------------------------------

struct ParseCase {
  // Fixes the year of "today", which two-digit years are widened around.
  int today_year;
  const char* typed;
  const char* packed_digits;  // expected result, unpacked
};

class ParseDateTest : public DateTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseDateTest, ReadsDayMonthYear) {
  SetYear(GetParam().today_year);
  EXPECT_EQ(UnpackDigits(ParseDate(GetParam().typed)), GetParam().packed_digits)
      << "\"" << GetParam().typed << "\" in " << GetParam().today_year;
}

// Parts are read as day, month and year, split by "/", "." or "-" or by position in a run of
// digits, with blanks around them ignored. Two-digit years go to a century around today: in 2026
// "76" gives 1976 and "75" gives 2075, and in 2080 "20" gives 2120. A year written with four or
// more digits is taken as typed, however many leading zeros. Unreadable text packs to all zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDateTest,
    ::testing::Values(
        ParseCase{2024, "050324", "20240305"}, ParseCase{2024, "5/3/24", "20240305"},
        ParseCase{2024, "5.3.2024", "20240305"}, ParseCase{2024, "5-3-2024", "20240305"},
        ParseCase{2024, "05032024", "20240305"}, ParseCase{2024, " 5/ 3/24 ", "20240305"},
        ParseCase{2024, "5/3", "00000000"}, ParseCase{2024, "5/x/24", "00000000"},
        ParseCase{2024, "", "00000000"}, ParseCase{2024, "5/3/24/1", "00000000"},
        ParseCase{2024, "5", "00000005"},  // by position: a day only
        ParseCase{2026, "5/3/76", "19760305"}, ParseCase{2026, "5/3/75", "20750305"},
        ParseCase{2026, "5/3/0076", "00760305"},  // four digits are taken as typed
        ParseCase{2024, "31/02/24", "20240231"},  // ranges are not checked
        ParseCase{2024, "0/3/24", "00240300"},    // no widening without a day
        ParseCase{2080, "1/1/20", "21200101"},    // 2020 is more than 50 years back
        // Numbers that do not fit a 16-bit integer make the text unreadable.
        ParseCase{2024, "99999/3/24", "00000000"}, ParseCase{2024, "5/40000/24", "00000000"},
        ParseCase{2024, "5/3/32768", "00000000"}, ParseCase{2024, "0503999999", "00000000"},
        ParseCase{2024, "5/3/0000000000000000000024", "00240305"}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.typed}); });

struct CheckCase {
  int today_year;
  const char* typed;
  int16_t expected;
};

class CheckDateTest : public DateTest, public ::testing::WithParamInterface<CheckCase> {};

// CheckDate answers 0 for a real day and -1 otherwise, judging the date after the same year
// widening ParseDate applies.
TEST_P(CheckDateTest, AcceptsOnlyRealDays) {
  SetYear(GetParam().today_year);
  EXPECT_EQ(CheckDate(GetParam().typed), GetParam().expected)
      << "\"" << GetParam().typed << "\" in " << GetParam().today_year;
}

// Unlike DateDiff, which counts 1500 as a leap year, the check refuses 29 February 1500. The days
// 5 to 14 October 1582 are refused, while 4 and 15 October pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckDateTest,
    ::testing::Values(CheckCase{2024, "29/2/1900", -1}, CheckCase{2024, "29/2/2000", 0},
                      CheckCase{2024, "10/10/1582", -1}, CheckCase{2024, "5/10/1582", -1},
                      CheckCase{2024, "14/10/1582", -1}, CheckCase{2024, "15/10/1582", 0},
                      CheckCase{2024, "4/10/1582", 0}, CheckCase{2024, "31/4/2024", -1},
                      CheckCase{2024, "1/13/2024", -1}, CheckCase{2024, "0/1/2024", -1},
                      CheckCase{2024, "1/0/2024", -1}, CheckCase{2024, "050324", 0},
                      CheckCase{2024, "290224", 0}, CheckCase{2024, "290223", -1},
                      CheckCase{2024, "29/2/1500", -1},  // Gregorian rule in every year
                      CheckCase{2024, "5/3", -1}, CheckCase{2024, "", -1},
                      CheckCase{2024, "5/a/24", -1}, CheckCase{2024, "99999/3/24", -1},
                      CheckCase{2024, "5/3/99999", -1}, CheckCase{2024, "0503400000", -1},
                      // The day checked is the day stored: three-digit years are widened
                      // like two-digit ones (800 is stored as 2700, 400 as 2300).
                      CheckCase{2026, "29-2-800", -1}, CheckCase{2026, "28-2-800", 0},
                      CheckCase{2026, "29/2/400", -1}, CheckCase{2026, "28/2/400", 0},
                      // Years the packed date cannot hold would be stored as another date.
                      CheckCase{2024, "5/3/12024", -1}, CheckCase{2024, "10/10/11582", -1},
                      CheckCase{2024, "050312024", -1}, CheckCase{2024, "5/3/9999", 0},
                      // 00 read in 2050 is 2000 (a leap year): 29 February exists.
                      CheckCase{2050, "29/2/00", 0},
                      // 00 read in 2051 is 2100 (|2000 - 2051| > 50): no 29 February.
                      CheckCase{2051, "29/2/00", -1}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.typed}); });

// Any bytes at all: the reading never fails, a parsed date is always a well-formed packed date,
// and a text the check accepts has a day and a month.
TEST_F(DateTest, ArbitraryTextsReadSafely) {
  SetYear(2026);
  std::mt19937 random(2026);
  const std::string alphabet = "0123456789 ./-x\xff";
  // Even rounds draw from digits, separators, a blank, "x" and byte 0xff; odd rounds draw any
  // byte. Lengths run from 0 to 14.
  for (int i = 0; i < 20000; ++i) {
    std::string text(std::uniform_int_distribution<int>(0, 14)(random), ' ');
    for (char& c : text) {
      c = i % 2 == 0
              ? alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)]
              : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    const std::string packed = ParseDate(text);
    ASSERT_EQ(packed.size(), 4u) << text;
    for (char byte : packed) {
      ASSERT_GE(static_cast<unsigned char>(byte), 0x80) << text;
      ASSERT_LE(static_cast<unsigned char>(byte), 0xe3) << text;
    }
    const int16_t check = CheckDate(text);
    ASSERT_TRUE(check == 0 || check == -1);
    if (check == 0) {
      const std::string digits = UnpackDigits(packed);
      // Offsets 4 and 6 of the unpacked "YYYYMMDD" hold the month and the day.
      ASSERT_NE(digits.substr(4, 2), "00") << text;
      ASSERT_NE(digits.substr(6, 2), "00") << text;
    }
    // PackCode must also yield only digits for any input.
    ASSERT_EQ(UnpackDigits(PackCode(text)).find_first_not_of("0123456789"), std::string::npos);
  }
}

// --- formatting ----------------------------------------------------------------------------

struct FormatCase {
  const char* language;
  int16_t style;
  const char* parts;
  const char* date;
  std::string expected;
};

class FormatDateTest : public DateTest, public ::testing::WithParamInterface<FormatCase> {};

// Style 0 is numeric, 1 uses a three-letter month, 2 writes the month out, and -1 gives
// "YYYY-MM-DD" whatever the parts. A blank language code takes the default wording.
TEST_P(FormatDateTest, FormsWithDefaultSettings) {
  const FormatCase& c = GetParam();
  Session().Language = c.language;
  EXPECT_EQ(FormatDate(Packed(c.date), c.style, c.parts), c.expected)
      << c.language << " style " << c.style << " parts " << c.parts << " " << c.date;
}

// Style 0 gives each day or month two places, so 5/4/2024 fills the same 10 characters as
// 31/12/2024; style 1 fills 11. A zero date is all blanks at that width in styles 0 and 1, and
// empty in style 2. Parts not asked for are left out, with the joiner between them.
INSTANTIATE_TEST_SUITE_P(
    Styles, FormatDateTest,
    ::testing::Values(FormatCase{"   ", 0, "dma", "20240405", "5/4/2024  "},
                      FormatCase{"   ", 1, "dma", "20240405", "5/abr/2024 "},
                      FormatCase{"SPA", 1, "dma", "20240405", "5/abr/2024 "},
                      FormatCase{"GLG", 1, "dma", "20240405", "5/abr/2024 "},
                      FormatCase{"OCI", 1, "dma", "20240405", "5/abr/2024 "},
                      FormatCase{"   ", 2, "dma", "20240405", "5 d'abril del 2024"},
                      FormatCase{"SPA", 2, "dma", "20240405", "5 de abril de 2024"},
                      FormatCase{"GLG", 2, "dma", "20240405", "5 de abril do 2024"},
                      FormatCase{"OCI", 2, "dma", "20240405", "5 d'abriu deth 2024"},
                      FormatCase{"CAT", 2, "dma", "20240105", "5 de gener del 2024"},
                      FormatCase{"   ", -1, "dma", "20240105", "2024-01-05"},
                      FormatCase{"   ", -1, "", "00000000", "0000-00-00"},
                      FormatCase{"   ", 2, "ma", "20240405", "abril del 2024"},
                      FormatCase{"   ", 2, "m", "20240405", "abril"},
                      FormatCase{"   ", 2, "DMA", "20241231", "31 de desembre del 2024"},
                      FormatCase{"   ", 0, "DMA", "20241231", "31/12/2024"},
                      FormatCase{"   ", 0, "dm", "20241231", "31/12"},
                      FormatCase{"   ", 0, "a", "20241231", "2024"},
                      FormatCase{"   ", 0, "", "20241231", ""},
                      FormatCase{"   ", 0, "dma", "00000000", "          "},
                      FormatCase{"   ", 1, "dma", "00000000", "           "},
                      FormatCase{"   ", 2, "dma", "00000000", ""},
                      // A vowel month takes the apostrophe in Catalan and Aranese only.
                      FormatCase{"   ", 2, "dm", "20240805", "5 d'agost"},
                      FormatCase{"   ", 2, "dm", "20241005", "5 d'octubre"},
                      FormatCase{"OCI", 2, "dm", "20240805", "5 d'agost"},
                      FormatCase{"OCI", 2, "dm", "20241005", "5 d'octobre"},
                      FormatCase{"SPA", 2, "dm", "20240805", "5 de agosto"},
                      FormatCase{"GLG", 2, "dm", "20241005", "5 de outubro"},
                      FormatCase{"SPA", 2, "dma", "20240905", "5 de septiembre de 2024"},
                      FormatCase{"GLG", 2, "m", "20240305", "mar\x87o"},
                      FormatCase{"OCI", 2, "m", "20240105", "g\x8ar"},
                      FormatCase{"OCI", 1, "m", "20240605", "jun"},
                      FormatCase{"OCI", 1, "m", "20240705", "jun"},
                      // A damaged month number shows as a number.
                      FormatCase{"   ", 2, "dma", "20241305", "5 de 13 del 2024"},
                      FormatCase{"   ", 1, "dma", "20241305", "5/13/2024  "}),
    [](const auto& info) {
      return zem::testing::CaseName(
          info.index, {info.param.language, std::to_string(info.param.style), info.param.parts,
                       info.param.date});
    });

// Month names are blank-padded inside their slot, which is why a name may hold no blank. Months 0
// and 13 must give an empty name.
TEST(DateWordsTest, MonthTablesAreTwelveSlotsOfTen) {
  for (const char* language : {"SPA", "GLG", "OCI", "CAT"}) {
    const DateWords& words = DateWordsFor(language);
    EXPECT_EQ(std::strlen(words.MonthSlots), 120u) << language;
    for (int month = 1; month <= 12; ++month) {
      std::string name = MonthName(words, month);
      EXPECT_FALSE(name.empty()) << language << " " << month;
      EXPECT_EQ(name.find(' '), std::string::npos) << language << " " << month;
      EXPECT_EQ(ShortMonthName(words, month).size(), 3u);
    }
    EXPECT_EQ(MonthName(words, 0), "");
    EXPECT_EQ(MonthName(words, 13), "");
  }
}

// The first FormatDate reads DatCaracter and DatOrdre from the [Usuari] section and keeps them in
// DateDisplay() until ResetDateDisplay. Style 2 follows the order too: under MDA the Spanish form
// puts the month first, giving "abril de 5 de 2024".
TEST_F(DateTest, SettingsComeFromTheUserFileOnFirstUse) {
  SetUserFile("[Usuari]\r\nDatCaracter=-\r\nDatOrdre=AMD\r\n");
  const std::string date = Packed("20240405");
  EXPECT_EQ(FormatDate(date, 0, "dma"), "2024-4-5  ");
  EXPECT_EQ(DateDisplay().DatCaracter, "-");
  EXPECT_EQ(DateDisplay().DatOrdre, "AMD");
  // A change of the file during the run is not seen ...
  SetUserFile("[Usuari]\r\nDatCaracter=.\r\nDatOrdre=MDA\r\n");
  EXPECT_EQ(FormatDate(date, 0, "dma"), "2024-4-5  ");
  // ... until the settings are reset.
  ResetDateDisplay();
  EXPECT_EQ(FormatDate(date, 0, "dma"), "4.5.2024  ");
  Session().Language = "SPA";
  EXPECT_EQ(FormatDate(date, 2, "dma"), "abril de 5 de 2024");
}

TEST_F(DateTest, BlankOrMissingSettingsTakeDefaults) {
  // A blank value, a file without the [Usuari] section and an empty file all give the defaults:
  // "/" and DMA.
  const char* files[] = {"[Usuari]\r\nDatCaracter=\r\nDatOrdre=   \r\n", "[Altres]\r\nX=1\r\n", ""};
  for (const char* contents : files) {
    ResetDateDisplay();
    SetUserFile(contents);
    EXPECT_EQ(FormatDate(Packed("20240405"), 0, "dma"), "5/4/2024  ") << contents;
    EXPECT_EQ(DateDisplay().DatOrdre, "DMA");
  }
}

TEST_F(DateTest, LongSettingValuesAreCut) {
  // When read from the file, only one joiner character and three order letters are used: ".-" acts
  // as "." and "MDAX" as "MDA".
  SetUserFile("[Usuari]\r\nDatCaracter=.-\r\nDatOrdre=MDAX\r\n");
  EXPECT_EQ(FormatDate(Packed("20240405"), 0, "dma"), "4.5.2024  ");
}

// Style 0 under other orders and separators, with parts missing or unknown and with damaged
// or short dates: the parts in order, joined, padded to the width the parts ask for.
TEST_F(DateTest, NumericFormUnderEverySetting) {
  struct Case {
    const char* order;
    const char* joiner;
    std::string date;
    const char* parts;
    std::string expected;
  } cases[] = {
      {"DMA", "/", Packed("20240405"), "dma", "5/4/2024  "},
      {"AMD", "-", Packed("20240405"), "dma", "2024-4-5  "},
      {"MDA", ".", Packed("20240405"), "ad", "5.2024 "},
      {"DMA", "/", Packed("20240405"), "m", "4 "},
      {"DMA", "/", Packed("20241231"), "DMA", "31/12/2024"},
      {"DMA", "/", Packed("20240405"), "dmx", "5/4   "},
      {"DMA", "/", Packed("20240405"), "", ""},
      {"DMA", "--", Packed("20240405"), "dma", "5--4--2024"},
      {"DAX", "/", Packed("20240405"), "dma", "5/2024    "},
      // A damaged month still shows; only a date without month and day is blank.
      {"DMA", "/", Packed("20240005"), "dma", "5/0/2024  "},
      {"DMA", "/", Packed("20240000"), "dma", "          "},
      {"DMA", "/", Packed("2024"), "dma", "          "},
      {"DMA", "/", std::string("\xff\x98\x84\x85"), "dma", "5/4/2724  "},
      // Parts beyond the field are cut, however many the order names.
      {"DDDDDDDD", "::", Packed("20241231"), "dddddddddddd", "31::31::31::3"},
  };
  // Setting DateDisplay() directly skips the file and its cutting, so "--" and an eight-letter
  // order are used whole. A part shows only when both the order and the parts name it: under "DAX"
  // the month is left out, but the width of the parts asked for is kept.
  for (const Case& c : cases) {
    DateDisplay().DatOrdre = c.order;
    DateDisplay().DatCaracter = c.joiner;
    EXPECT_EQ(FormatDate(c.date, 0, c.parts), c.expected)
        << c.order << " " << c.joiner << " " << c.parts;
    // Added to a text, the same form follows what was there.
    std::string text = "Ref.: ";
    // Must give the same text as FormatDate style 0, placed after what the string already holds.
    AppendNumericDate(text, c.date, c.parts);
    EXPECT_EQ(text, "Ref.: " + c.expected) << c.order << " " << c.joiner << " " << c.parts;
  }
}

// --- codes and field text ------------------------------------------------------------------

TEST(PackCodeTest, GroupsBecomeFixedWidthDigits) {
  struct Case {
    const char* code;
    const char* digits;
  };
  // A code is split at dots and each group is zero-filled on the left to four digits. Blanks
  // around groups are dropped, a trailing dot adds nothing, an empty group between dots gives
  // 0000, and a minus sign is not kept.
  const Case cases[] = {
      {"12.3", "00120003"},
      {"123456", "123456"},
      {"12", "0012"},
      {"12.", "0012"},
      {"1.2.3", "000100020003"},
      {"12345", "2345"},
      {"123.45678", "01235678"},
      {"123456.7890", "1234567890"},  // 11 characters, one dot
      {"  12 . 3  ", "00120003"},
      {"", ""},
      {"12..3", "001200000003"},
      {"-5.2", "00050002"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnpackDigits(PackCode(c.code)), c.digits) << "\"" << c.code << "\"";
  }
}

TEST_F(DateTest, DateFieldTextShowsTwoOrFourDigitYears) {
  SetYear(2026);
  struct Case {
    const char* date;
    std::string expected;
  };
  // In 2026 a year within 50 years of today shows with two digits and any other with four, which
  // is the span in which ParseDate widens the two digits back to the same year. So 1976 and 2075
  // show as 76 and 75, while 1975 and 2076 keep four digits. A zero day or month still shows, and
  // a zero date shows empty.
  const Case cases[] = {
      {"20050315", "150305"},   {"19600315", "15031960"}, {"19760101", "010176"},
      {"19750101", "01011975"}, {"20750101", "010175"},   {"20760101", "01012076"},
      {"00000000", ""},         {"20240001", "010024"},   {"20240100", "000124"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateFieldText(Packed(c.date)), c.expected) << c.date;
  EXPECT_EQ(DateFieldText(""), "");
}

// What the date field shows reads back as the same date.
TEST_F(DateTest, DateFieldTextReadsBackThroughParseDate) {
  SetYear(2026);
  std::mt19937 random(7);
  // Days stop at 28 so every month is valid. Years 1900 to 2150 seen from 2026 take both the
  // two-digit and the four-digit form.
  for (int i = 0; i < 2000; ++i) {
    int year = std::uniform_int_distribution<int>(1900, 2150)(random);
    int month = std::uniform_int_distribution<int>(1, 12)(random);
    int day = std::uniform_int_distribution<int>(1, 28)(random);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
    std::string shown = DateFieldText(Packed(digits));
    ASSERT_EQ(UnpackDigits(ParseDate(shown)), digits) << shown;
    ASSERT_EQ(CheckDate(shown), 0) << shown;
  }
}

}  // namespace
}  // namespace zem
