#include "console/line_editor/text_columns.h"

#include <algorithm>

namespace console {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// East Asian wide and fullwidth characters: the CJK scripts, Hangul, the fullwidth forms and the
// pictographs that are shown as emoji by default. A table of the program's own, sorted; it goes
// before kNarrow, whose ranges of symbols hold some of these.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x3029},
    {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DFF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE3}, {0x16FF0, 0x16FF1}, {0x17000, 0x18CFF},
    {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFFE}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
    {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DD, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Characters beyond ASCII that every terminal shows in one column: the letters of the Latin,
// Greek, Cyrillic, Armenian, Hebrew and Georgian scripts, punctuation, currency signs, letterlike
// and mathematical symbols, arrows, box drawing, the halfwidth forms. Not combining marks, not
// the characters of no width (format characters, variation selectors), not the scripts whose
// marks join the letter before, and not the private use areas, whose width no one knows. Sorted.
constexpr Range kNarrow[] = {
    {0x00A0, 0x00AC}, {0x00AE, 0x02FF}, {0x0370, 0x0482}, {0x048A, 0x052F}, {0x0531, 0x058F},
    {0x05D0, 0x05F4}, {0x10A0, 0x10FF}, {0x1E00, 0x1FFF}, {0x2010, 0x2027}, {0x2030, 0x205E},
    {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x2100, 0x2BFF}, {0x2C00, 0x2CEE}, {0x2CF2, 0x2D7E},
    {0x2D80, 0x2DDF}, {0x2E00, 0x2E7F}, {0xA640, 0xA66E}, {0xA680, 0xA69D}, {0xA700, 0xA7FF},
    {0xFB00, 0xFB06}, {0xFF61, 0xFFDC}, {0xFFE8, 0xFFEE}, {0xFFFD, 0xFFFD}, {0x1D400, 0x1D7FF},
};

// Whether `c` is in one of the ranges of `table`, which are sorted and apart.
template <std::size_t N>
bool in(const Range (&table)[N], char32_t c) {
  std::size_t low = 0;  // the first range that does not end before c, found by halving
  std::size_t high = N;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (table[middle].last < c) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < N && table[low].first <= c;
}

unsigned char byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool is_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// The length of the valid sequence that `lead` may begin, and the range its second byte must be
// in (which excludes overlong forms, surrogates and code points past U+10FFFF).
struct Lead {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  return {1, 0, 0};
}

char32_t code_point_of(std::string_view character) {
  const unsigned char lead = byte(character, 0);
  if (character.size() == 1) return lead;
  char32_t c = lead & (0x7Fu >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i) c = (c << 6) | (byte(character, i) & 0x3Fu);
  return c;
}

Glyph one(char c) {
  return {{c, 0, 0, 0}, 1, 1, false};
}

}  // namespace

std::size_t character_length(std::string_view text, std::size_t at) {
  const Lead lead = lead_of(byte(text, at));
  if (lead.length == 1 || text.size() - at < lead.length) return 1;
  const unsigned char second = byte(text, at + 1);
  if (second < lead.second_low || second > lead.second_high) return 1;
  for (std::size_t i = 2; i < lead.length; ++i) {
    if (!is_continuation(byte(text, at + i))) return 1;
  }
  return lead.length;
}

namespace {

// Where the character that holds the byte at `at` (at < text.size()) begins: a character is never
// longer than four bytes, and every byte that is no continuation begins one.
std::size_t character_start(std::string_view text, std::size_t at) {
  for (std::size_t back = 0; back <= 3 && back <= at; ++back) {
    if (is_continuation(byte(text, at - back))) continue;
    return back > 0 && character_length(text, at - back) > back ? at - back : at;
  }
  return at;
}

}  // namespace

std::size_t boundary_at_or_after(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  const std::size_t start = character_start(text, at);
  return start == at ? at : start + character_length(text, start);
}

std::size_t boundary_at_or_before(std::string_view text, std::size_t at) {
  return at >= text.size() ? text.size() : character_start(text, at);
}

bool is_wide(char32_t code_point) {
  return in(kWide, code_point);
}

bool is_narrow(char32_t code_point) {
  return !is_wide(code_point) && in(kNarrow, code_point);
}

Glyph glyph_of(std::string_view character) {
  const unsigned char lead = byte(character, 0);
  if (character.size() == 1) {
    if (lead == '\t') return one(' ');
    if (lead < 0x20) return {{'^', static_cast<char>(lead + 0x40), 0, 0}, 2, 2, false};
    if (lead < 0x7F) return one(static_cast<char>(lead));
    return one('?');  // Delete, or an invalid byte
  }
  const char32_t c = code_point_of(character);
  const bool wide = is_wide(c);
  if (!wide && !is_narrow(c)) return one('?');
  Glyph glyph{{0, 0, 0, 0}, character.size(), wide ? 2u : 1u, wide};
  std::copy(character.begin(), character.end(), glyph.bytes);
  return glyph;
}

std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = character_length(text, at);
    columns += glyph_of(piece_of(text, at, length)).columns;
    at += length;
  }
  return columns;
}

}  // namespace console
