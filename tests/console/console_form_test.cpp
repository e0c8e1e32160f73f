// Entry forms: every key of the key table on a form shaped like the
// threshold questions (a number with one decimal, an integer, one letter).
#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace wosnet::testing {
namespace {

// The keys are raw bytes as a terminal sends them, while keys_used counts decoded keys:
// "\x1b[A9\r\r\r" is seven bytes but five keys. The numbers are expected at their full display
// width, leading blanks included.
struct FormCase {
  const char* name;
  const char* keys;
  const char* threshold;  // how the threshold's field shows it afterwards
  const char* minimum;
  const char* cosines;
  std::size_t keys_used;
};

// The members are set up anew for each case, so every form starts from 0.0, 0 and "N" and a case
// states only what its keys change.
class ThreeFieldForm : public ConsoleTest, public ::testing::WithParamInterface<FormCase> {
 protected:
  // The form gets the addresses of the members and stores its results through them, so the checks
  // after the call read the variables themselves. The fields are visited in the order of this
  // list.
  void run_form() {
    entry_form({{16, 66, &threshold_}, {17, 66, &minimum_}, {18, 66, &cosines_}});
  }
  Number threshold_ = float_number(0.0, 10, 1);
  Number minimum_ = integer_number(0);
  Text cosines_ = "N";
};

// A field is stored when it is left, and Esc drops only the edit under way: "7\r3\x1b" keeps the
// 7, loses the 3 and uses four keys. A full field is left without Enter: of "12345678901" ten
// digits fill the whole part and the eleventh lands on the decimal place and moves on, so two more
// Enters end the form after 13 keys.
TEST_P(ThreeFieldForm, LeavesTheVariablesAsTheKeysSay) {
  const FormCase& c = GetParam();
  auto terminal = keys(c.keys);
  // With a key always left over, a form that reads too far takes this one instead of meeting the
  // end of input, and keys_handed_out comes out one too high.
  terminal->add_keys({character_key('#')});  // a key no form here should reach
  run_form();
  EXPECT_EQ(number_to_text(threshold_), c.threshold);
  EXPECT_EQ(number_to_text(minimum_), c.minimum);
  EXPECT_EQ(cosines_, c.cosines);
  EXPECT_EQ(terminal->keys_handed_out(), c.keys_used);
  // The variables keep their kind and display attributes.
  EXPECT_TRUE(threshold_.is_float);
  // The width counts the places before the point. With the point and one decimal the threshold's
  // field is 12 characters wide, the integer's is 10.
  EXPECT_EQ(threshold_.width, 10);
  EXPECT_EQ(threshold_.decimals, 1);
  EXPECT_FALSE(minimum_.is_float);
  EXPECT_EQ(minimum_.width, 10);
}

// "\x1b[A" up, "\x1b[B" down, "\x1b[C" right, "\x1b[D" left, "\x1b[H" Home,
// "\x1b[F" End, "\x1b[2~" Ins, "\x1b[3~" Del, "\x1b[5~" PgUp, "\x1b[6~" PgDn,
// "\x1b[Z" Shift+Tab, "\x1b[1;5H" Ctrl+Home, "\x17" Ctrl+W, "\x7f" Backspace.
const FormCase kFormCases[] = {
    {"EnterEverywhereChangesNothing", "\r\r\r", "         0.0", "         0", "N", 3},
    {"EscInTheFirstFieldChangesNothing", "\x1b", "         0.0", "         0", "N", 1},
    {"EscDropsOnlyTheCurrentFieldsEdit", "7\r3\x1b", "         7.0", "         0", "N", 4},
    {"FirstDigitClearsTheNumber", "5\r\r\r", "         5.0", "         0", "N", 4},
    {"PointMovesToTheDecimalAndTheLastPositionLeaves", "1.5\r\r", "         1.5", "         0", "N", 5},
    {"CommaActsAsThePoint", "2,5\r\r", "         2.5", "         0", "N", 5},
    {"PointFirstMeansNoWholePart", ".5\r\r", "         0.5", "         0", "N", 4},
    {"SignIsAccepted", "-3\r\r\r", "        -3.0", "         0", "N", 5},
    {"LettersAreRefusedInNumbers", "a5b\r\r\r", "         5.0", "         0", "N", 6},
    {"PointIsRefusedInAnInteger", "\r1.5\r\r", "         0.0", "        15", "N", 6},
    {"TwelveDigitsFillTheThresholdField", "12345678901\r\r", "1234567890.1", "         0", "N", 13},
    {"TenDigitsFillTheIntegerField", "\r1234567890\r", "         0.0", "1234567890", "N", 12},
    {"BackspaceRemovesTheLastDigit", "12\x7f\r\r\r", "         1.0", "         0", "N", 6},
    {"OneCharacterFillsTheLastFieldAndEndsTheForm", "\r\ry", "         0.0", "         0", "y", 3},
    {"AnswersInEveryField", "5\r7\rY", "         5.0", "         7", "Y", 5},
    {"TabAndDownMoveOnAndStayOnTheLastField", "\t\x1b[B\t\t\x1b[Bx", "         0.0", "         0", "x", 6},
    {"UpOnTheFirstFieldStaysThere", "\x1b[A9\r\r\r", "         9.0", "         0", "N", 5},
    {"UpAndShiftTabGoBack", "\r\r\x1b[A4\r\x1b[Z\x1b[Z8\r\r\r", "         8.0", "         4", "N", 11},
    {"CtrlHomeGoesToTheFirstField", "\r\r\x1b[1;5H2\r\r\r", "         2.0", "         0", "N", 7},
    {"PageDownEndsTheFormKeepingTheEdit", "7\x1b[6~", "         7.0", "         0", "N", 2},
    {"PageUpEndsTheFormKeepingTheEdit", "\r6\x1b[5~", "         0.0", "         6", "N", 3},
    {"CtrlWEndsTheFormKeepingTheEdit", "\r\r\x17", "         0.0", "         0", "N", 3},
    {"MovingFirstKeepsTheNumberForEditing", "\x1b[F\x1b[D\x1b[D9\r\r\r", "        90.0", "         0", "N", 7},
    {"OtherKeysAreIgnored", "\x01\x1b[15~\r\r\r", "         0.0", "         0", "N", 5},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores. A digit typed first clears the number, but one typed after a move edits it:
// End, Left, Left, 9 puts the 9 just before the 0 of 0.0 and gives 90.0.
INSTANTIATE_TEST_SUITE_P(Keys, ThreeFieldForm, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& test) { return test.param.name; });

// The length of the start text is the width of the field, and the result keeps that length:
// deleting a character from "abcd" leaves "acd " with a blank at the end.
struct TextCase {
  const char* name;
  const char* start;
  const char* keys;
  const char* result;
};

class TextField : public ConsoleTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextField, EditsInPlace) {
  const TextCase& c = GetParam();
  Text value = c.start;
  keys(c.keys);
  // This is the only field, so leaving it ends the form, by Enter or by typing on the last
  // position.
  entry_form({{5, 10, &value}});
  EXPECT_EQ(value, c.result);
}

// Trailing blanks count as unused room: in "ab  " End goes to the third position, so X gives "abX
// " and Home with Y gives "YbX ". Inserting into a full field pushes its last character out, as
// "abcd" becomes "xabc". The # after z must not appear, because z on the last position has already
// left the field.
const TextCase kTextCases[] = {
    {"OverwriteIsTheStartMode", "abcd", "x\r", "xbcd"},
    {"InsertShiftsTheRestRight", "abcd", "\x1b[2~x\r", "xabc"},
    {"DelPullsTheRestLeft", "abcd", "\x1b[C\x1b[3~\r", "acd "},
    {"BackspaceDeletesLeftOfTheCursor", "abcd", "\x1b[C\x1b[C\x7f\r", "acd "},
    {"BackspaceAtTheStartDoesNothing", "abcd", "\x7f\r", "abcd"},
    {"HomeAndEnd", "ab  ", "\x1b[FX\x1b[HY\r", "YbX "},
    {"TypingTheLastPositionLeaves", "abcd", "\x1b[Fz#", "abcz"},
    {"TextFieldIsNotClearedByTyping", "abcd", "Q\r", "Qbcd"},
    {"EscLeavesTheText", "abcd", "xy\x1b", "abcd"},
};

// This suite may also be called Keys, since the fixture's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Keys, TextField, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& test) { return test.param.name; });

TEST_F(ConsoleTest, EndOfInputEndsTheFormAsEscDoes) {
  Number threshold = float_number(0.0, 10, 1);
  Number minimum = integer_number(0);
  // The input runs out while 7 is being edited. The threshold was stored when Enter left it, but
  // the unfinished 7 is dropped. input_ended tells this apart from a real Esc.
  keys("4\r7");
  entry_form({{16, 66, &threshold}, {17, 66, &minimum}});
  EXPECT_EQ(number_to_text(threshold), "         4.0");
  EXPECT_EQ(number_to_text(minimum), "         0");
  EXPECT_TRUE(input_ended());
}

using TextFields = ConsoleTest;

// The field has one position, so y fills it and leaves the only field. N and Enter stay unread for
// whatever asks for keys next.
TEST_F(TextFields, OneCharacterInAOneFieldFormEndsItAtOnce) {
  Text answer = " ";
  auto terminal = keys("yN\r");
  entry_form({{11, 25, &answer}});
  EXPECT_EQ(answer, "y");
  EXPECT_EQ(terminal->keys_handed_out(), 1u);
}

TEST_F(TextFields, FieldsAreInverseWhileWaitingAndAfterwardsShowTheStoredValue) {
  Number threshold = float_number(0.0, 10, 1);
  Text cosines = "N";
  auto terminal = keys("3\rY");
  entry_form({{16, 66, &threshold}, {18, 66, &cosines}});
  // The terminal keeps the screen as it stood at each wait for a key: index 0 is before the 3 is
  // handed out, index 1 after it.
  const Screen& waiting = terminal->screens_at_keys().at(0);
  EXPECT_TRUE(same_screen(waiting, ExpectedScreen()
                                       .text(16, 66, "         0.0", true)
                                       .text(18, 66, "N", true)
                                       .cursor(16, 66)
                                       .screen()));
  // While typed into, the number shows what was typed; once left, right-aligned.
  const Screen& typing = terminal->screens_at_keys().at(1);
  // Digits fill the whole part from the left while the point keeps its place: the 3, nine blanks,
  // the point and an empty decimal make 12 characters.
  EXPECT_EQ(typing.row_text(16, 66, 12), "3         . ");
  // The fields stay inverse after the form has ended, and the cursor stands just behind the typed
  // Y.
  EXPECT_TRUE(same_screen(current_screen(), ExpectedScreen()
                                                .text(16, 66, "         3.0", true)
                                                .text(18, 66, "Y", true)
                                                .cursor(18, 67)
                                                .screen()));
}

}  // namespace
}  // namespace wosnet::testing
