#include "console/text_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The character each text begins with: how many bytes it has, what is sent to show it and in how
// many columns.
struct CharacterCase {
  std::string_view text;
  std::size_t length;
  std::string_view shown;
  std::size_t columns;
};

TEST(TextColumns, EachCharacterIsCutAndShownInOneOrTwoColumns) {
  const CharacterCase cases[] = {
      {"a", 1, "a", 1},
      {"~", 1, "~", 1},
      {"\t", 1, " ", 1},  // Tab: a blank
      {"\x1a", 1, "^Z", 2},
      {std::string_view("\0", 1), 1, "^@", 2},
      {"\x1f", 1, "^_", 2},
      {"\x7f", 1, "?", 1},
      {"\xc3\xa9", 2, "\xc3\xa9", 1},                  // e acute
      {"\xd0\x96", 2, "\xd0\x96", 1},                  // Cyrillic Zhe
      {"\xe2\x82\xac", 3, "\xe2\x82\xac", 1},          // euro sign
      {"\xe6\xbc\xa2", 3, "\xe6\xbc\xa2", 2},          // a CJK ideograph
      {"\xea\xb0\x80", 3, "\xea\xb0\x80", 2},          // the first Hangul syllable
      {"\xe3\x80\x80", 3, "\xe3\x80\x80", 2},          // ideographic space
      {"\xef\xbc\xa1", 3, "\xef\xbc\xa1", 2},          // fullwidth A
      {"\xef\xbd\xb1", 3, "\xef\xbd\xb1", 1},          // halfwidth katakana A
      {"\xf0\x9f\x98\x80", 4, "\xf0\x9f\x98\x80", 2},  // a smiling face
      {"\xf0\x9f\x99\x90", 4, "\xf0\x9f\x99\x90", 1},  // just past the emoticons
      {"\xf0\xa0\x80\x80", 4, "\xf0\xa0\x80\x80", 2},  // CJK extension B
      {"\xcc\x81", 2, "?", 1},                         // a combining acute accent
      {"\xe2\x80\x8b", 3, "?", 1},                     // zero-width space
      {"\xe2\x80\x8d", 3, "?", 1},                     // zero-width joiner
      {"\xef\xb8\x8f", 3, "?", 1},                     // a variation selector
      {"\xe1\x85\xa0", 3, "?", 1},                     // a Hangul medial vowel
      {"\xc2\x85", 2, "?", 1},                         // a C1 control
      {"\xc2\xa0", 2, "\xc2\xa0", 1},                  // no-break space
      {"\xc0\x80", 1, "?", 1},                         // overlong
      {"\xe0\x80\x80", 1, "?", 1},                     // overlong
      {"\xf0\x80\x80\x80", 1, "?", 1},                 // overlong
      {"\xed\xa0\x80", 1, "?", 1},                     // a surrogate
      {"\xf4\x90\x80\x80", 1, "?", 1},                 // past U+10FFFF
      {"\xf5\x80\x80\x80", 1, "?", 1},
      {"\xff", 1, "?", 1},
      {"\x80", 1, "?", 1},      // a continuation byte alone
      {"\xe2\x82", 1, "?", 1},  // cut short
      {"\xe2\x82"
       "a",
       1, "?", 1},
  };
  for (const auto& c : cases) {
    const std::size_t length = console::character_length(c.text, 0);
    EXPECT_EQ(length, c.length) << c.text;
    const console::Glyph glyph = console::glyph_of(c.text.substr(0, length));
    EXPECT_EQ(console::shown(glyph), c.shown) << c.text;
    EXPECT_EQ(glyph.columns, c.columns) << c.text;
    EXPECT_EQ(glyph.wide, c.columns == 2 && c.shown.size() > 2) << c.text;
  }
}

TEST(TextColumns, TheEdgesOfTheWidthTables) {
  struct Edge {
    char32_t code_point;
    bool wide;
    bool no_width;
  };
  const Edge edges[] = {
      {0x10FF, false, false}, {0x1100, true, false},   {0x115F, true, false},
      {0x1160, false, true},  {0x11FF, false, true},   {0x1200, false, false},
      {0x2E7F, false, false}, {0x2E80, true, false},   {0x3029, true, false},
      {0x302A, false, true},  {0x302D, false, true},   {0x302E, true, false},
      {0x303E, true, false},  {0x303F, false, false},  {0x3040, false, false},
      {0x3041, true, false},  {0x3098, true, false},   {0x3099, false, true},
      {0x309B, true, false},  {0x9FFF, true, false},   {0xA4CF, true, false},
      {0xA4D0, false, false}, {0xD7A3, true, false},   {0xD7A4, false, false},
      {0xFF00, true, false},  {0xFF60, true, false},   {0xFF61, false, false},
      {0xFFE6, true, false},  {0xFFE7, false, false},  {0x02FF, false, false},
      {0x0300, false, true},  {0x036F, false, true},   {0x0370, false, false},
      {0xFEFF, false, true},  {0x1F64F, true, false},  {0x1F650, false, false},
      {0x2FFFD, true, false}, {0x2FFFE, false, false}, {0xE0001, false, true},
  };
  for (const auto& e : edges) {
    EXPECT_EQ(console::is_wide(e.code_point), e.wide) << std::hex << unsigned(e.code_point);
    EXPECT_EQ(console::has_no_width(e.code_point), e.no_width)
        << std::hex << unsigned(e.code_point);
  }
}

TEST(TextColumns, BoundariesAreFoundFromTheStart) {
  // a, e acute (2 bytes), an invalid byte, a CJK ideograph (3 bytes): boundaries 0 1 3 4 7.
  const std::string_view text = "a\xc3\xa9\xff\xe6\xbc\xa2";
  const std::size_t after[] = {0, 1, 3, 3, 4, 7, 7, 7, 7};
  const std::size_t before[] = {0, 1, 1, 3, 4, 4, 4, 7, 7};
  for (std::size_t at = 0; at <= text.size() + 1; ++at) {
    EXPECT_EQ(console::boundary_at_or_after(text, at), after[at]) << at;
    EXPECT_EQ(console::boundary_at_or_before(text, at), before[at]) << at;
  }
  EXPECT_EQ(console::columns_of(text), 1u + 1 + 1 + 2);
  EXPECT_EQ(console::columns_of("Vvedite kolichestvo examenov:"), 29u);
  EXPECT_EQ(console::columns_of("5\x1a"), 3u);
}

}  // namespace
