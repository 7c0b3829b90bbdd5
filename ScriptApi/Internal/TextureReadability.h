#pragma once
// The one check every texture native runs before it touches a texture's CPU memory.

class Texture2D;

// Raises OrvexException (scripts see it) when scripts may not see the texture's memory; nothing
// else happens then.
void RequireReadableTexture(const Texture2D& texture);
