/*
 * Checks the decoder that turns terminal input bytes into key and mouse events. The table-driven
 * tests feed a whole byte string and collect every event once all delays are over. The timing
 * tests feed bytes at chosen millisecond stamps and call Next at chosen times to see what is held
 * back and when it comes out. Feed appends bytes with their arrival time, and Next hands out one
 * event that is due by the time it is given. Waiting, Deadline and Reset report or drop input that
 * is still held.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/scan_codes.h"

namespace zem::platform {

// Gtest finds this printer through the event's own namespace, which is why it sits outside the
// anonymous namespace. With it, a failed comparison shows a mouse press as button, row and column,
// and any other kind as a key with ch in decimal, scan in hex and control in decimal. std::dec
// puts the base back after the hex scan, so control is not printed in hex.
void PrintTo(const InputEvent& e, std::ostream* os) {
  if (e.kind == InputEvent::Kind::kMousePress) {
    *os << "mouse(button " << e.button << ", row " << e.row << ", column " << e.column << ")";
  } else {
    *os << "key(ch " << int(e.ch) << ", scan 0x" << std::hex << int(e.scan) << ", control "
        << std::dec << e.control << ")";
  }
}

namespace {

using Events = std::vector<InputEvent>;

// Everything the bytes decode to once every delay has passed.
Events DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  // Feeding at time 0 and asking at 10000 ms puts every Esc and Alt-digit wait in the past, so the
  // loop drains what would come out after any pause and stops when Next finds nothing.
  decoder.Feed(bytes, 0);
  Events events;
  InputEvent event;
  while (decoder.Next(&event, 10000)) events.push_back(event);
  return events;
}

// A key with no character: ch is 0, so only the scan code and the modifier bits tell keys apart.
InputEvent Key(uint8_t scan_code, uint16_t control = 0) {
  return InputEvent::Key(0, scan_code, control);
}
// Printable text comes out with scan code 0, as 'a', 'Z' and '9' do in plain_text. Only keys such
// as Space, Tab, Enter and the Ctrl letters are given a scan code.
InputEvent Char(uint8_t ch, uint8_t scan_code = 0, uint16_t control = 0) {
  return InputEvent::Key(ch, scan_code, control);
}

// The name also becomes the generated test name, so it must be unique and use only letters, digits
// and underscores.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Events expected;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesSequence) {
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().expected) << GetParam().name;
}

// Each row says what its bytes alone decode to, in order; an empty list means they are dropped.
// One key may come in several spellings: CSI, SS3, VT tilde codes and the Linux console's doubled
// bracket. The modifier parameter maps 2 to Shift, 3 to Alt, 5 to Ctrl, 6 to Shift plus Ctrl and 9
// to Alt. F1 to F10 are expected as kF1 plus an offset. SGR mouse reports give column before row,
// so "<0;10;5M" is button 1 at row 5, column 10. Button code 1 becomes button 3 and code 2 stays
// 2.
const DecodeCase kDecodeCases[] = {
    // Cursor keys in normal and application mode.
    {"up_csi", "\x1b[A", {Key(scan::kUp)}},
    {"up_ss3", "\x1bOA", {Key(scan::kUp)}},
    {"down_right_left",
     "\x1b[B\x1b[C\x1b[D",
     {Key(scan::kDown), Key(scan::kRight), Key(scan::kLeft)}},
    {"ctrl_left", "\x1b[1;5D", {Key(scan::kLeft, kLeftCtrl)}},
    {"ctrl_right", "\x1b[1;5C", {Key(scan::kRight, kLeftCtrl)}},
    {"ctrl_home", "\x1b[1;5H", {Key(scan::kHome, kLeftCtrl)}},
    {"home_end_csi", "\x1b[H\x1b[F", {Key(scan::kHome), Key(scan::kEnd)}},
    {"home_end_ss3", "\x1bOH\x1bOF", {Key(scan::kHome), Key(scan::kEnd)}},
    {"home_end_vt",
     "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {Key(scan::kHome), Key(scan::kEnd), Key(scan::kHome), Key(scan::kEnd)}},
    {"ins_del_pages",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {Key(scan::kIns), Key(scan::kDel), Key(scan::kPgUp), Key(scan::kPgDn)}},
    {"keypad5", "\x1b[E\x1bOE\x1b[G", {Key(scan::kPad5), Key(scan::kPad5), Key(scan::kPad5)}},
    // Function keys as xterm, tmux and the Linux console send them.
    {"f1_to_f4_ss3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {Key(scan::kF1), Key(scan::kF1 + 1), Key(scan::kF1 + 2), Key(scan::kF1 + 3)}},
    {"f1_linux", "\x1b[[A", {Key(scan::kF1)}},
    {"f5_linux", "\x1b[[E", {Key(scan::kF1 + 4)}},
    {"f1_rxvt", "\x1b[11~", {Key(scan::kF1)}},
    {"f5_f6_f10",
     "\x1b[15~\x1b[17~\x1b[21~",
     {Key(scan::kF1 + 4), Key(scan::kF1 + 5), Key(scan::kF1 + 9)}},
    {"f11_f12", "\x1b[23~\x1b[24~", {Key(scan::kF11), Key(scan::kF12)}},
    {"shift_f1", "\x1b[1;2P", {Key(scan::kF1, kShift)}},
    {"ctrl_f4", "\x1b[1;5S", {Key(scan::kF1 + 3, kLeftCtrl)}},
    {"alt_f4", "\x1b[1;3S", {Key(scan::kF1 + 3, kLeftAlt)}},
    {"ctrl_f5", "\x1b[15;5~", {Key(scan::kF1 + 4, kLeftCtrl)}},
    {"shift_f12", "\x1b[24;2~", {Key(scan::kF12, kShift)}},
    {"ctrl_shift_f1", "\x1b[1;6P", {Key(scan::kF1, kShift | kLeftCtrl)}},
    {"meta_counts_as_alt", "\x1b[1;9P", {Key(scan::kF1, kLeftAlt)}},
    {"shift_f1_ss3_modifier", "\x1bO2P", {Key(scan::kF1, kShift)}},
    {"rxvt_ctrl_and_shift",
     "\x1b[11^\x1b[11$",
     {Key(scan::kF1, kLeftCtrl), Key(scan::kF1, kShift)}},
    {"alt_prefix_on_sequence", "\x1b\x1b[A", {Key(scan::kUp, kLeftAlt)}},
    // Shift+Tab and the keys with a character.
    {"shift_tab", "\x1b[Z", {Char(0, scan::kTab, kShift)}},
    {"tab", "\t", {Char(9, scan::kTab)}},
    {"enter", "\r", {Char(13, scan::kEnter)}},
    {"backspace_del_byte", "\x7f", {Char(8, scan::kBackspace)}},
    {"backspace_bs_byte", "\x08", {Char(8, scan::kBackspace)}},
    {"ctrl_c_v_y_b",
     "\x03\x16\x19\x02",
     {Char(3, scan::Letter('c'), kLeftCtrl), Char(22, scan::Letter('v'), kLeftCtrl),
      Char(25, scan::Letter('y'), kLeftCtrl), Char(2, scan::Letter('b'), kLeftCtrl)}},
    {"plain_text", "aZ 9", {Char('a'), Char('Z'), Char(' ', scan::kSpace), Char('9')}},
    // Alt + letter arrives as ESC and the letter.
    {"alt_x", "\x1bx", {Key(scan::Letter('x'), kLeftAlt)}},
    {"alt_c",
     "\x1b"
     "c",
     {Key(scan::Letter('c'), kLeftAlt)}},
    {"alt_shift_x", "\x1bX", {Key(scan::Letter('x'), kLeftAlt | kShift)}},
    {"alt_enter", "\x1b\r", {Char(13, scan::kEnter, kLeftAlt)}},
    {"alt_o_alone", "\x1bO", {Key(scan::Letter('o'), kLeftAlt | kShift)}},
    {"esc_alone", "\x1b", {Char(27, scan::kEsc)}},
    {"esc_twice", "\x1b\x1b", {Char(27, scan::kEsc), Char(27, scan::kEsc)}},
    // UTF-8 in, code page 850 out; characters without a byte there are ignored.
    {"e_acute", "\xc3\xa9", {Char(0x82)}},
    {"c_cedilla_a_grave_n_tilde", "\xc3\xa7\xc3\xa0\xc3\xb1", {Char(0x87), Char(0x85), Char(0xa4)}},
    {"middle_dot", "l\xc2\xb7l", {Char('l'), Char(0xfa), Char('l')}},
    {"euro_ignored",
     "a\xe2\x82\xac"
     "b",
     {Char('a'), Char('b')}},
    {"malformed_utf8_dropped", "\xc3(", {Char('(')}},
    {"alt_e_acute", "\x1b\xc3\xa9", {Char(0x82, 0, kLeftAlt)}},
    // Mouse reports.
    {"sgr_left_press", "\x1b[<0;10;5M", {InputEvent::Mouse(1, 5, 10)}},
    {"sgr_right_press", "\x1b[<2;80;25M", {InputEvent::Mouse(2, 25, 80)}},
    {"sgr_middle_press", "\x1b[<1;3;4M", {InputEvent::Mouse(3, 4, 3)}},
    {"sgr_release_ignored", "\x1b[<0;10;5m", {}},
    {"sgr_wheel_and_motion_ignored", "\x1b[<64;10;5M\x1b[<32;10;5M", {}},
    {"classic_mouse",
     std::string("\x1b[M") + char(32) + char(32 + 12) + char(32 + 7),
     {InputEvent::Mouse(1, 7, 12)}},
    // Noise that is not a key is dropped without swallowing what follows.
    {"focus_report_dropped", "\x1b[Ia", {Char('a')}},
    {"device_reply_dropped", "\x1b[?1;2cb", {Char('b')}},
    {"unknown_tilde_dropped", "\x1b[99~x", {Char('x')}},
    {"broken_sequence_dropped",
     std::string("\x1b[1;") + '\x01' + "z",
     {Char(1, scan::Letter('a'), kLeftCtrl), Char('z')}},
    {"modify_other_keys_ctrl_a", "\x1b[27;5;97~", {Char(1, scan::Letter('a'), kLeftCtrl)}},
    {"ctrl_enter_is_line_feed",
     "\x1b[27;5;13~\n",
     {Char(10, scan::kEnter, kLeftCtrl), Char(10, scan::kEnter, kLeftCtrl)}},
    {"csi_u_alt_x", "\x1b[120;3u", {Key(scan::Letter('x'), kLeftAlt)}},
};

// Each row becomes its own test named after its name field, such as
// Sequences/DecodeTest.DecodesSequence/up_csi.
INSTANTIATE_TEST_SUITE_P(Sequences, DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

// Alt + digits spell a character code; the run ends at another key or after a pause.
struct AltDigitCase {
  const char* name;
  std::string bytes;
  Events expected;
};

class AltDigitTest : public testing::TestWithParam<AltDigitCase> {};

TEST_P(AltDigitTest, CollectsCode) {
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().expected) << GetParam().name;
}

// Each Alt+digit arrives as ESC and the digit. The digits build a decimal number that is taken
// modulo 256, so 3, 2, 1 gives 321 % 256 = 65, which is 'A'. A code of 0 gives no event. A plain
// key or an escape sequence ends the run at once and comes after the character: 9, 7 and then ESC
// [ A gives 'a', then Up.
const AltDigitCase kAltDigitCases[] = {
    {"six_five_is_A",
     "\x1b"
     "6\x1b"
     "5",
     {Char('A')}},
    {"one_three_zero_is_e_acute",
     "\x1b"
     "1\x1b"
     "3\x1b"
     "0",
     {Char(130)}},
    {"modulo_256",
     "\x1b"
     "3\x1b"
     "2\x1b"
     "1",
     {Char(321 % 256)}},
    {"ended_by_other_key",
     "\x1b"
     "6\x1b"
     "6x",
     {Char('B'), Char('x')}},
    {"zero_gives_nothing",
     "\x1b"
     "0\x1b"
     "0x",
     {Char('x')}},
    {"ended_by_sequence",
     "\x1b"
     "9\x1b"
     "7\x1b[A",
     {Char('a'), Key(scan::kUp)}},
};

INSTANTIATE_TEST_SUITE_P(Runs, AltDigitTest, testing::ValuesIn(kAltDigitCases),
                         [](const testing::TestParamInfo<AltDigitCase>& info) {
                           return std::string(info.param.name);
                         });

// A lone ESC may start a sequence, so it is held until kEscapeDelayMs after its feed time. One
// millisecond early, Next gives nothing and Waiting stays true; at exactly the feed time plus the
// delay, it becomes the Esc key.
TEST(KeyDecoderTiming, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b", 1000);
  EXPECT_FALSE(decoder.Next(&event, 1000 + KeyDecoder::kEscapeDelayMs - 1));
  EXPECT_TRUE(decoder.Waiting());
  ASSERT_TRUE(decoder.Next(&event, 1000 + KeyDecoder::kEscapeDelayMs));
  EXPECT_EQ(event, Char(27, scan::kEsc));
  EXPECT_FALSE(decoder.Waiting());
}

// What waits for a delay says when it is due, so an idle reader sleeps until then and no
// longer; ESCDELAY moves the Esc wait.
struct DeadlineCase {
  const char* name;
  std::string bytes;     // fed at time 1000, then Next until it finds nothing
  const char* escdelay;  // ESCDELAY's value, or null
  int64_t deadline;      // -1: nothing waits
  InputEvent due;        // what Next gives at the deadline
};

class KeyDecoderDeadline : public testing::TestWithParam<DeadlineCase> {};

// Next at the feed time finds nothing in every case, so whatever the bytes hold is still waiting
// when Deadline is asked.
TEST_P(KeyDecoderDeadline, IsWhenTheWaitingInputIsDue) {
  const DeadlineCase& c = GetParam();
  KeyDecoder decoder;
  // The cases show how ESCDELAY is read: "200" moves the Esc deadline to 1200. Null, "20ms" and
  // "99999" all leave it at 1050, the same as LoneEsc, which implies a default delay of 50 ms.
  decoder.SetEscapeDelayMs(EscapeDelayMs(c.escdelay));
  InputEvent event;
  decoder.Feed(c.bytes, 1000);
  EXPECT_FALSE(decoder.Next(&event, 1000));
  ASSERT_EQ(decoder.Deadline(), c.deadline);
  // Only the Nothing case stops here, with no input held.
  if (c.deadline < 0) return;
  // The held input comes out at the deadline, not a millisecond before, and once it has, nothing
  // waits.
  EXPECT_FALSE(decoder.Next(&event, c.deadline - 1));
  ASSERT_TRUE(decoder.Next(&event, c.deadline));
  EXPECT_EQ(event, c.due);
  EXPECT_EQ(decoder.Deadline(), -1);
}

// In the AltDigits case, both digits are fed at 1000 and 'A' is due at 1700. That is the Alt-digit
// pause counted from the feed time, as AltDigitsWaitForThePause does with kAltDigitPauseMs.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoderDeadline,
    testing::Values(DeadlineCase{"Nothing", "", nullptr, -1, {}},
                    DeadlineCase{"LoneEsc", "\x1b", nullptr, 1050, Char(27, scan::kEsc)},
                    DeadlineCase{"EscDelaySet", "\x1b", "200", 1200, Char(27, scan::kEsc)},
                    DeadlineCase{"EscDelayNotANumber", "\x1b", "20ms", 1050, Char(27, scan::kEsc)},
                    DeadlineCase{"EscDelayTooLong", "\x1b", "99999", 1050, Char(27, scan::kEsc)},
                    DeadlineCase{"AltDigits",
                                 "\x1b"
                                 "6\x1b"
                                 "5",
                                 nullptr, 1700, Char('A')}),
    [](const testing::TestParamInfo<DeadlineCase>& info) { return std::string(info.param.name); });

// The unfinished CSI is kept across Feed calls: asking at 10 ms gives nothing, and the rest of the
// sequence at 20 ms completes Ctrl+Left.
TEST(KeyDecoderTiming, SequenceSplitAcrossReadsIsJoined) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b[1;", 0);
  EXPECT_FALSE(decoder.Next(&event, 10));
  decoder.Feed("5D", 20);
  ASSERT_TRUE(decoder.Next(&event, 20));
  EXPECT_EQ(event, Key(scan::kLeft, kLeftCtrl));
}

// A lone UTF-8 lead byte is held until its continuation byte arrives. The two bytes then give one
// character, 0x87, the same as in the c_cedilla case.
TEST(KeyDecoderTiming, SplitUtf8CharacterIsJoined) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed("\xc3", 0);
  EXPECT_FALSE(decoder.Next(&event, 1));
  decoder.Feed("\xa7", 2);
  ASSERT_TRUE(decoder.Next(&event, 2));
  EXPECT_EQ(event, Char(0x87));
}

// The pause counts from the latest digit. The second digit at 300 restarts the wait, so 65 = 'A'
// comes at exactly 300 + kAltDigitPauseMs. At 100, Next gives nothing, because more digits could
// still follow.
TEST(KeyDecoderTiming, AltDigitsWaitForThePause) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed(
      "\x1b"
      "6",
      0);
  EXPECT_FALSE(decoder.Next(&event, 100));
  decoder.Feed(
      "\x1b"
      "5",
      300);
  EXPECT_FALSE(decoder.Next(&event, 300));
  EXPECT_FALSE(decoder.Next(&event, 300 + KeyDecoder::kAltDigitPauseMs - 1));
  ASSERT_TRUE(decoder.Next(&event, 300 + KeyDecoder::kAltDigitPauseMs));
  EXPECT_EQ(event, Char('A'));
}

// Reset drops both an unfinished CSI and a pending Alt digit, so even 100000 ms later nothing
// comes out.
TEST(KeyDecoderTiming, ResetForgetsPendingInput) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b[1;5", 0);
  decoder.Feed(
      "\x1b"
      "6",
      0);
  decoder.Reset();
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_FALSE(decoder.Next(&event, 100000));
}

// After 200 parameter digits the sequence is given up, so the later 'x' is not held behind it.
// Only the last event is checked: what the dropped bytes turn into before it is left open.
TEST(KeyDecoderNoise, OverlongSequenceIsDroppedNotAwaitedForever) {
  KeyDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b[" + std::string(200, '1'), 0);
  EXPECT_FALSE(decoder.Next(&event, 1));
  decoder.Feed("x", 2);
  std::vector<InputEvent> events;
  while (decoder.Next(&event, 3)) events.push_back(event);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), Char('x'));
}

}  // namespace
}  // namespace zem::platform
