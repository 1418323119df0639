// Glyph code points of the bundled icon font that the project page draws.
#pragma once

namespace vexo {

// More glyphs of the page, by meaning.
namespace pageglyph {
inline constexpr char32_t note = 0xF1FC, rocket = 0xEB9B, checkOutline = 0xE92D, checkFilled = 0xE86C, eye = 0xE8F4,
                          eyeOff = 0xE8F5, list = 0xE896, board = 0xEB7F, bell = 0xE7F7, add = 0xE145, star = 0xE838,
                          refresh = 0xE5D5, inbox = 0xE156, bolt = 0xEA0B, clock = 0xE8B5, close = 0xE5CD,
                          addToList = 0xE03B, done = 0xE876, circle = 0xE836, edit = 0xE3C9, back = 0xE5C4;
}

} // namespace vexo
