#pragma once
// Engine version texts ("5.0.2f1") packed into one number that compares like the versions. From the
// most significant nibble down: major tens, major units, minor, fix, release stage, build hundreds,
// tens and units. Stage codes: 2 "d", 4 "a", 6 "b", 8 "f" (also "r", "R" or no stage), 10 "p";
// "a" to "f" and "p" in either case; any other letter 0.

#include <cstdint>
#include <string_view>

// "5.0.2f1" -> 0x05028001, "10.1.0b5" -> 0x10106005, "5.0.2" -> 0x05028000; "" -> 0.
uint32_t ParseVersionNumber(std::string_view text);
