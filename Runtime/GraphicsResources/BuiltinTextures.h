#pragma once
// The textures every scene has without assets (plain colours, a flat normal map, a grey ramp, the
// halo disc, the light attenuation curve, a random-rotation table, dither masks, the specular
// lookup, black and default cube maps), made procedurally once a graphics device exists and bound
// to the device's built-in texture properties. Binding goes through a hook that the shader layer,
// which owns the property table, installs.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class Texture;
class Texture2D;
class Cubemap;

// The built-in texture properties this layer binds ("white" to "orvex_SpecCube0").
constexpr int kBuiltinTexEnvSlotCount = 20;

// Binds a texture (or none) to one of the 20 built-in slots, with its texel-size and HDR vectors.
using BuiltinTexEnvBinder = void (*)(int slot, Texture* texture);
// Installs the binder (null removes it). Without one, nothing is bound.
void SetBuiltinTexEnvBinder(BuiltinTexEnvBinder binder);

class BuiltinTextures
{
public:
    // Makes every built-in texture and binds the slots, once per process; without a device it
    // waits (nothing can be uploaded) and a later call makes them.
    static void Create();
    static bool IsCreated();
    // The render settings' post-initialise callback: creates them now when a device exists, else
    // at the end of the graphics start.
    static void CreateAtGraphicsStart();
    // Tests: destroys what was made, clears the record and reseeds the private generator.
    static void DestroyForTests();
};

// The objects (through their instance IDs, loaded again when missing); null before Create.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
// Looks a built-in up by its name ("OrvexRed", "OrvexDitherMask3D", ...); null when not made.
Texture* FindBuiltinTexture(const char* name);
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension (2 and 5: "OrvexDefault2D", 3: "OrvexDefault3D" where the
// device has 3D textures, 4: "OrvexDefaultCube"); 0 when there is none.
TextureID GetDefaultTextureID(int dimension);

// Fills one texel: its bytes (the format's size), its column and row, the texture's size.
using BuiltinTexelFill = void (*)(uint8_t* texel, int x, int y, int width, int height);
// A new built-in 2D texture (hide flags 61, one image, no mip maps) named `name`, filled texel by
// texel, row by row, and uploaded; the caller keeps it. Null when it cannot be made.
Texture2D* CreateBuiltinTexture(const char* name, int width, int height, int format, BuiltinTexelFill fill);
