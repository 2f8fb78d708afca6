/*
 * Checks that a single ResetProgramState call returns each global owner changed here, including
 * the installed end-program hook, to its starting value. FakeServices is created before any state
 * is touched.
 */
#include "platform/program_state.h"

#include <gtest/gtest.h>

#include "format/edit_mask.h"
#include "format/string_stack.h"
#include "format/text_utils.h"
#include "mailing/letter_mailing.h"
#include "mailing/template_merge.h"
#include "platform/end_program.h"
#include "screen/keyboard.h"
#include "screen/windows.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "support/fake_services.h"

namespace zem {
namespace {

// One reset brings every owner back to its starting state, the installed hooks included.
TEST(ProgramState, ResetClearsEveryOwnerAndHook) {
  platform::FakeServices services;
  Session().WorkDir = "/w/";
  Windows().WindowDepth = 2;
  // SetExitKeys fills Keyboard().ExitCodes; the reset must leave it empty and SavedInUse false.
  SetExitKeys("ea+", "1b");
  SetFolding(true);
  PushString("kept");
  SetCurrency("a,E");
  OpenFiles().Slots[1].Id = 7;
  SetEndProgramHook([](int) {});

  ResetProgramState();

  EXPECT_EQ(Session().WorkDir, "");
  EXPECT_EQ(Windows().WindowDepth, 0);
  EXPECT_TRUE(Keyboard().ExitCodes.empty());
  EXPECT_FALSE(Keyboard().SavedInUse);
  EXPECT_FALSE(Folding().On);
  EXPECT_TRUE(StringStack().Data.empty());
  EXPECT_EQ(Currency().Main, "");
  EXPECT_EQ(OpenFiles().Slots[1].Id, 0);
  EXPECT_EQ(ProgramEnd().Hook, nullptr);
}

}  // namespace
}  // namespace zem
