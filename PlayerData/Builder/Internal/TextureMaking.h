#pragma once
// The textures the builder makes ("make" of a Texture2D or Cubemap source): pixels of a kind, at
// a size and in a format, through the texture's own creation and pixel access.

#include <string>

class JsonValue;
class Texture2D;

// {"pixels": "solid" | "checker" | "frame" | "ramp" | "disc" | "blocks" | "glyphs", "size": [w, h],
// "format": n, "mips": bool, "color": [r, g, b, a], "color2": [r, g, b, a]}: solid fills with the
// colour (white by default), checker alternates it with the second colour (black by default) in
// 8-pixel squares, the first colour at the origin, ramp runs red along x and green along y, disc is
// a soft disc (the colour at the centre fading smoothly to nothing at the inscribed circle), blocks
// fills a PVRTC or ETC texture with flat blocks of one colour (uncompressed kinds for uncompressed
// formats only). Glyphs add "text", "ttf" (a file of the font folder) and "pixelSize" (the em in
// pixels): the text on one line through FreeType, unhinted, its ink centred in the colour with the
// coverage as alpha, clear (the colour at alpha 0) elsewhere; ink larger than the texture fails.
// A cube map's six faces are made alike. False (with why) for anything else.
bool MakeTexturePixels(Texture2D& texture, bool cubemap, const JsonValue& make, std::string& why);
