#pragma once

// Han characters in the regional forms of the app's language. Under a system locale that is not
// Chinese, fontconfig offers the Japanese CJK face first, so Chinese texts would be drawn with
// Japanese glyph forms. The application font names the Chinese face right after the face it
// resolves to: Latin text keeps its face, Han text takes Traditional forms for Traditional Chinese
// and Simplified ones otherwise (node and place names arrive in Simplified Chinese).
// Qt 6.4 keeps the fallback faces of a font it has already used at a size, so after a switch while
// running, text at a size drawn before keeps the earlier forms until the next start.
namespace HanFont {

inline constexpr const char* simplifiedFamily = "Noto Sans CJK SC";
inline constexpr const char* traditionalFamily = "Noto Sans CJK TC";

void apply(bool traditional);

}  // namespace HanFont
