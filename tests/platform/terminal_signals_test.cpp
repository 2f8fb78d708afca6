/*
 * Death tests for the guards that restore the terminal when the process ends. Each case runs in a
 * child process and arms the restore with a printable marker in place of real terminal settings
 * output. It then raises a signal or exits, and the child's exit status and standard error show
 * whether the restore ran, how often, and before what. A fault restores, reports and exits with
 * 255. Interrupt, terminate and hangup restore and then die by the same signal. While the terminal
 * is lent, an interrupt leaves the process running, and a termination kills it with no restore.
 */
#include "platform/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/case_name.h"

namespace zem::platform {
namespace {

// Inside a death test: the guards in place, the restore armed with a visible marker, and
// standard output joined to standard error so that the marker can be matched.
void ArmWithMarker() {
  // The last part of this path, "probe", is the program name that opens each fault report.
  InstallTerminalGuards("/some/dir/probe");
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // Zero-initialised, so the settings passed on are defined even when standard input is no
  // terminal and tcgetattr fails.
  termios settings{};
  tcgetattr(STDIN_FILENO, &settings);
  ArmTerminalRestore(settings, "<restored>");
}

struct FaultCase {
  int signal_number;
  const char* pattern;
};

class TerminalGuardFaultDeathTest : public ::testing::TestWithParam<FaultCase> {};

// The leading ^ requires the marker to come before the report, so the restore runs first.
TEST_P(TerminalGuardFaultDeathTest, RestoresReportsAndEndsWith255) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        raise(GetParam().signal_number);
      },
      ::testing::ExitedWithCode(255), GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TerminalGuardFaultDeathTest,
    ::testing::Values(
        FaultCase{SIGSEGV, "^<restored>probe: unrecoverable fault \\(signal 11, invalid memory"},
        FaultCase{SIGABRT, "^<restored>probe: unrecoverable fault \\(signal 6, aborted\\)"},
        FaultCase{SIGFPE, "^<restored>probe: unrecoverable fault \\(signal 8, arithmetic"},
        FaultCase{SIGBUS, "^<restored>probe: unrecoverable fault \\(signal 7, bus error\\)"},
        FaultCase{SIGILL, "^<restored>probe: unrecoverable fault \\(signal 4, illegal"}),
    [](const auto& info) {
      // sigabbrev_np gives the short signal name, such as SEGV, for the test's name.
      return zem::testing::CaseName(info.index, {sigabbrev_np(info.param.signal_number)});
    });

class TerminalGuardStopDeathTest : public ::testing::TestWithParam<int> {};

// Had raise returned, "survived" and exit code 3 would show. Being killed by the same signal with
// only the marker written means the restore ran and the signal's own course then ended the
// process.
TEST_P(TerminalGuardStopDeathTest, RestoresThenTakesTheSignalsCourse) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        raise(GetParam());
        std::fputs("survived", stderr);
        std::_Exit(3);
      },
      ::testing::KilledBySignal(GetParam()), "^<restored>$");
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalGuardStopDeathTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
                           return zem::testing::CaseName(info.index, {sigabbrev_np(info.param)});
                         });

// While the terminal is lent, SIGINT is passed over, so raise returns, nothing is restored, and
// the child exits normally with 3.
TEST(TerminalGuardDeathTest, InterruptWhileTerminalIsLentIsLeftToTheChild) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        SetTerminalLent(true);
        raise(SIGINT);
        std::fputs("survived", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "^survived$");
}

// SIGTERM still ends the process while the terminal is lent, but the empty output shows that no
// restore was written.
TEST(TerminalGuardDeathTest, TerminationWhileLentDoesNotWriteOverTheChild) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        SetTerminalLent(true);
        raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "^$");
}

// Restoring by hand and then exiting writes the marker once: the exit path does not restore a
// second time.
TEST(TerminalGuardDeathTest, NormalExitRestoresOnce) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        RestoreTerminalNow();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^<restored>$");
}

// Even without a call to RestoreTerminalNow, std::exit still writes the marker.
TEST(TerminalGuardDeathTest, ExitWithoutConsoleCleanupStillRestores) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), "^<restored>$");
}

// Once disarmed, a fault gives only the report, with no marker, and still exits with 255.
TEST(TerminalGuardDeathTest, DisarmedFaultOnlyReports) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        DisarmTerminalRestore();
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(255), "^probe: unrecoverable fault");
}

}  // namespace
}  // namespace zem::platform
