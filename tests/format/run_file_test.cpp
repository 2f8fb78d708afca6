#include "format/run_file.h"

#include <gtest/gtest.h>

#include <string>

namespace zem {
namespace {

// The parameter file as cron hands it over: what each key reads, the first value winning.
TEST(RunFileTest, ValuesOfSectionTramesa) {
  struct Case {
    const char* file;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"[Tramesa]\nData=081226\n", "Data", "081226"},
      {"[Tramesa]\r\nData=081226\r\n", "Data", "081226"},
      {"[Tramesa]\nData=081226", "DATA", "081226"},  // no line end at the end
      {" [ tramesa ] \n  data  =081226\n", "Data", "081226"},
      {"[Tramesa]\nModel=\"RECCAT\"\n", "Model", "RECCAT"},
      {"[Tramesa]\nModel=\"\n", "Model", "\""},  // one quote is kept
      {"[Tramesa]\nModel= RECCAT \n", "Model", " RECCAT "},
      {"[Altres]\nData=1\n[Tramesa]\nModel=A\n", "Data", ""},
      {"[Tramesa]\nData=1\n[Altres]\nData=2\n", "Data", "1"},
      {"[Tramesa]\nData=1\nData=2\n", "Data", "1"},
      {"Data=1\n[Tramesa]\n", "Data", ""},
      {"[Tramesa]\nData\n", "Data", ""},
      {"[Tramesa]\n[x=y]\nData=1\n", "Data", ""},  // a section line, even with "="
      {"[Tramesa\nData=1\n", "Data", "1"},         // an unclosed name reads to the line's end
      {"[Tramesa]\nModel=Pla\xc3\xa7"
       "a\n",
       "Model",
       "Pla\x87"
       "a"},  // UTF-8 to code page 850
      {"[Tramesa]\nA=b=c\n", "a", "b=c"},
      {"", "Data", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFile(c.file).Value(c.key), c.value) << ::testing::PrintToString(c.file);
  }
}

TEST(RunFileTest, LockWaitSeconds) {
  struct Case {
    const char* text;
    bool accepted;
    int64_t seconds;
  };
  const Case cases[] = {{"60", true, 60},       {" 2 ", true, 2},    {"0", true, 0},
                        {"86400", true, 86400}, {"86401", false, 0}, {"999999", false, 0},
                        {"-1", false, 0},       {"1.5", false, 0},   {"", false, 0},
                        {"   ", false, 0},      {"soon", false, 0},  {"1 0", false, 0}};
  for (const Case& c : cases) {
    int64_t seconds = -7;
    EXPECT_EQ(ParseLockWaitSeconds(c.text, &seconds), c.accepted) << c.text;
    EXPECT_EQ(seconds, c.accepted ? c.seconds : -7) << c.text;
  }
}

}  // namespace
}  // namespace zem
