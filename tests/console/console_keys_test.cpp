// Key decoding: the bytes a terminal or a pipe sends for each key, as the
// console's key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_keys.h"

namespace wosnet {
namespace {

struct KeyCase {
  const char* bytes;
  std::vector<Key> keys;
};

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

// The failing bytes are printed in escaped form, since raw control sequences would act on the
// terminal that shows the report.
TEST_P(KeyDecoding, BytesGiveKeys) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(keys_from_bytes(c.bytes), c.keys) << ::testing::PrintToString(std::string(c.bytes));
}

Key k(KeyCode code) { return key_of(code); }
// Plain char may be signed, so without the cast a byte above 0x7F would turn into a negative
// number.
Key ch(char byte) { return character_key(static_cast<unsigned char>(byte)); }

// Esc followed by [ or O opens a sequence, and an unknown one is swallowed whole as a single
// "other" key. Before a different byte Esc is a key of its own, so "\x1bx" gives two. In
// "\r\n\r\r" the LF belongs to the CR before it, which leaves three Enters, while "\n\n" is two.
const KeyCase kKeyCases[] = {
    {"aZ1 ~", {ch('a'), ch('Z'), ch('1'), ch(' '), ch('~')}},
    {"\xe9\xff", {character_key(0xE9), character_key(0xFF)}},
    {"\r", {k(KeyCode::enter)}},
    {"\n", {k(KeyCode::enter)}},
    {"\r\n\r\r", {k(KeyCode::enter), k(KeyCode::enter), k(KeyCode::enter)}},  // CR LF is one Enter
    {"\n\n", {k(KeyCode::enter), k(KeyCode::enter)}},
    {"\t", {k(KeyCode::tab)}},
    {"\x1b[Z", {k(KeyCode::shift_tab)}},
    {"\x7f\x08", {k(KeyCode::backspace), k(KeyCode::backspace)}},
    {"\x17", {k(KeyCode::ctrl_w)}},
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {k(KeyCode::up), k(KeyCode::down), k(KeyCode::right), k(KeyCode::left)}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {k(KeyCode::up), k(KeyCode::down), k(KeyCode::right), k(KeyCode::left)}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {k(KeyCode::home), k(KeyCode::end), k(KeyCode::home), k(KeyCode::end)}},
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {k(KeyCode::home), k(KeyCode::end), k(KeyCode::home), k(KeyCode::end)}},
    {"\x1b[2~\x1b[3~", {k(KeyCode::insert), k(KeyCode::del)}},
    {"\x1b[5~\x1b[6~", {k(KeyCode::page_up), k(KeyCode::page_down)}},
    {"\x1b[1;5H\x1b[1;5~\x1b[7^", {k(KeyCode::ctrl_home), k(KeyCode::ctrl_home), k(KeyCode::ctrl_home)}},
    {"\x1b[1;2A", {k(KeyCode::up)}},  // modifiers on arrows are ignored
    {"\x1b", {k(KeyCode::escape)}},
    {"\x1b\x1b", {k(KeyCode::escape), k(KeyCode::escape)}},
    {"\x1bx", {k(KeyCode::escape), ch('x')}},
    {"\x1b[15~\x1b[M\x01", {k(KeyCode::other), k(KeyCode::other), k(KeyCode::other)}},
    {"\x1b[1", {k(KeyCode::other)}},  // cut short by the end of the input
    {"", {}},
};

// The cases have no names, so the reports number them from 0 in the order of the table.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoding, ::testing::ValuesIn(kKeyCases));

TEST(KeyDecoder, LoneEscIsKnownByTheWaitRunningOut) {
  // A terminal sends Esc alone, then, after a pause, more keys.
  std::vector<int> bytes = {0x1B, KeyDecoder::kNoByte, '[', 'A'};
  std::size_t next = 0;
  std::vector<int> waits;
  KeyDecoder decoder([&](int wait_ms) {
    waits.push_back(wait_ms);
    // kNoByte in the list stands for a wait that ran out, while kEndOfBytes is returned for good
    // once the list is used up.
    return next < bytes.size() ? bytes[next++] : KeyDecoder::kEndOfBytes;
  });
  EXPECT_EQ(decoder.next(), key_of(KeyCode::escape));
  // Only the byte after Esc is asked for with the short wait. The first byte is asked for with -1.
  EXPECT_EQ(waits, (std::vector<int>{-1, KeyDecoder::kEscapeWaitMs}));
  // After the pause the bracket no longer belongs to Esc, so [ and A are typed characters and not
  // the Up key.
  EXPECT_EQ(decoder.next(), ch('['));
  EXPECT_EQ(decoder.next(), ch('A'));
  EXPECT_EQ(decoder.next(), key_of(KeyCode::end_of_input));
  // The end of input is not used up by being read: a caller that asks again gets it again.
  EXPECT_EQ(decoder.next(), key_of(KeyCode::end_of_input));
}

}  // namespace
}  // namespace wosnet
