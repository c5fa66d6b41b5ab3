#include "console/line_editor/text_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifndef _WIN32
#include <wchar.h>

#include <clocale>
#endif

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
      {"\xf0\x9f\x99\x90", 4, "?", 1},                 // just past the emoticons, of no sure width
      {"\xf0\xa0\x80\x80", 4, "\xf0\xa0\x80\x80", 2},  // CJK extension B
      {"\xcc\x81", 2, "?", 1},                         // a combining acute accent
      {"\xe2\x80\x8b", 3, "?", 1},                     // zero-width space
      {"\xe2\x80\x8d", 3, "?", 1},                     // zero-width joiner
      {"\xef\xb8\x8f", 3, "?", 1},                     // a variation selector
      {"\xe1\x85\xa0", 3, "?", 1},                     // a Hangul medial vowel
      {"\xc2\x85", 2, "?", 1},                         // a C1 control
      {"\xc2\xa0", 2, "\xc2\xa0", 1},                  // no-break space
      {"\xce\xa9", 2, "\xce\xa9", 1},                  // Greek Omega
      {"\xe2\x94\x80", 3, "\xe2\x94\x80", 1},          // a box-drawing line
      {"\xc2\xad", 2, "?", 1},          // soft hyphen, which some terminals do not show
      {"\xe0\xa4\x95", 3, "?", 1},      // a Devanagari letter, whose marks join it
      {"\xe0\xb8\x81", 3, "?", 1},      // a Thai letter
      {"\xee\x80\x80", 3, "?", 1},      // private use
      {"\xf0\x90\x80\x80", 4, "?", 1},  // a Linear B syllable, of no sure width
      {"\xc0\x80", 1, "?", 1},          // overlong
      {"\xe0\x80\x80", 1, "?", 1},      // overlong
      {"\xf0\x80\x80\x80", 1, "?", 1},  // overlong
      {"\xed\xa0\x80", 1, "?", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1, "?", 1},  // past U+10FFFF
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
    bool narrow;
  };
  const Edge edges[] = {
      {0x00A0, false, true},   {0x00AC, false, true},  {0x00AD, false, false},
      {0x02FF, false, true},   {0x0300, false, false}, {0x036F, false, false},
      {0x0370, false, true},   {0x0482, false, true},  {0x0483, false, false},
      {0x0489, false, false},  {0x048A, false, true},  {0x0590, false, false},
      {0x05BF, false, false},  {0x05D0, false, true},  {0x10FF, false, true},
      {0x1100, true, false},   {0x115F, true, false},  {0x1160, false, false},
      {0x200B, false, false},  {0x2010, false, true},  {0x2028, false, false},
      {0x20CF, false, true},   {0x20D0, false, false}, {0x2190, false, true},
      {0x2328, false, true},   {0x2329, true, false},  {0x232B, false, true},
      {0x2BFF, false, true},   {0x2D7F, false, false}, {0x2DE0, false, false},
      {0x2E7F, false, true},   {0x2E80, true, false},  {0x3029, true, false},
      {0x302A, false, false},  {0x302D, false, false}, {0x302E, true, false},
      {0x303E, true, false},   {0x303F, false, false}, {0x3041, true, false},
      {0x3098, true, false},   {0x3099, false, false}, {0x309B, true, false},
      {0x9FFF, true, false},   {0xA4CF, true, false},  {0xA4D0, false, false},
      {0xD7A3, true, false},   {0xD7A4, false, false}, {0xE000, false, false},
      {0xFE0F, false, false},  {0xFEFF, false, false}, {0xFF00, true, false},
      {0xFF60, true, false},   {0xFF61, false, true},  {0xFFE6, true, false},
      {0xFFE7, false, false},  {0xFFFD, false, true},  {0x1F64F, true, false},
      {0x1F650, false, false}, {0x2FFFD, true, false}, {0x2FFFE, false, false},
      {0xE0001, false, false},
  };
  for (const auto& e : edges) {
    EXPECT_EQ(console::is_wide(e.code_point), e.wide) << std::hex << unsigned(e.code_point);
    EXPECT_EQ(console::is_narrow(e.code_point), e.narrow) << std::hex << unsigned(e.code_point);
  }
}

#ifndef _WIN32
// The widths of the table are the C library's where the table gives one, for every code point
// the library knows (it gives -1 for those not assigned).
TEST(TextColumns, AgreeWithTheCLibrarysWidths) {
  const char* const before = std::setlocale(LC_CTYPE, nullptr);
  const std::string locale_before = before ? before : "C";
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  int disagreements = 0;
  for (char32_t c = 0xA0; c < 0x110000 && disagreements < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const int width = wcwidth(static_cast<wchar_t>(c));
    if (width < 0) continue;
    const bool wide = console::is_wide(c);
    if ((wide && width != 2) || (console::is_narrow(c) && width != 1)) {
      ADD_FAILURE() << "U+" << std::hex << unsigned(c) << ": the library's width is " << width;
      ++disagreements;
    }
  }
  std::setlocale(LC_CTYPE, locale_before.c_str());
}
#endif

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
