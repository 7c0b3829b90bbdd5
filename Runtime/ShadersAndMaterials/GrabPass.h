#pragma once
// The textures grab passes copied the current target into during this camera's rendering: the
// default "_GrabTexture" one and one per named grab (each named texture is grabbed once, by its
// first pass). Process-wide, main thread only.

namespace ShaderLab
{
class Pass;

class GrabPass
{
public:
    // Copies the current target into the pass's grab texture and binds it globally; nothing
    // without a current camera. Called by Pass::ApplyPass for grab passes.
    static void Grab(const Pass& pass);
    // The frame's grab textures go back to the temporary pool (after a camera has rendered).
    static void ReleaseFrameTextures();
    // Forgets them without releasing (player clean-up: the pool goes anyway).
    static void ForgetFrameTextures();
};
} // namespace ShaderLab
