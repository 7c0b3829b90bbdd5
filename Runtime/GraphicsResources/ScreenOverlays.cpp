/*
 * Draws the development watermark and the splash screen through the installed ScreenOverlayDrawer,
 * and draws nothing without one. DrawScreenOverlays picks what to show from the build and player
 * settings; the drawing functions then find their textures by name and place them in window
 * pixels. The clock and the texture lookup can each be replaced by a function pointer. The
 * watermark keeps its lookup result between frames, while the splash looks its textures up on
 * every call.
 */
#include "Runtime/GraphicsResources/ScreenOverlays.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsResources/ScreenOverlayDrawer.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <algorithm>

namespace
{
// Not owned: replacing the drawer deletes nothing, so whoever installs it must keep it alive until
// another one or null is set.
ScreenOverlayDrawer* s_Drawer = nullptr;
double (*s_TimeSource)() = nullptr;
Texture2D* (*s_TextureSource)(const char* name) = nullptr;

// Looked up once; null when the build has no such texture.
bool s_WatermarkLookedUp = false;
int32_t s_WatermarkID = 0;

// In seconds. It matches the end of the fade in DrawSplashScreen, which starts at 3.8 and lasts
// 0.7, so change them together.
constexpr double kSplashDuration = 4.5;
constexpr const char* kSplashCube = "OrvexSplash-cube.png";
constexpr const char* kSplashText = "OrvexSplash-text.png";
constexpr const char* kSplashBack = "OrvexSplashBack.png";
constexpr const char* kWatermarkDevelopmentName = "OrvexWaterMark-dev.png";

double TimeSinceStartup()
{
    return s_TimeSource != nullptr ? s_TimeSource() : GetTimeSinceStartup();
}

// A missing entry is a quiet null: a build without the image simply shows nothing.
Texture2D* FindOverlayTexture(const char* name)
{
    if (s_TextureSource != nullptr)
        return s_TextureSource(name);
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // Asking for the ID first keeps GetResource from being called for a name the build does not
    // have.
    if (resources.GetResourceInstanceID(Texture2D::kClassID, name) == 0)
        return nullptr;
    Object* object = resources.GetResource(Texture2D::kClassID, name);
    return object != nullptr && object->IsDerivedFromClassID(Texture2D::kClassID) ? static_cast<Texture2D*>(object)
                                                                                  : nullptr;
}

ColorRGBA32 ToColor32(float r, float g, float b, float a)
{
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(r, g, b, a));
}
} // namespace

void ScreenOverlayDrawer::ClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    EngineClearViewport(clearFlags, color, depth, stencil);
}

void SetScreenOverlayDrawer(ScreenOverlayDrawer* drawer)
{
    s_Drawer = drawer;
}

ScreenOverlayDrawer* GetScreenOverlayDrawer()
{
    return s_Drawer;
}

void SetScreenOverlayTimeSource(double (*timeSinceStartup)())
{
    s_TimeSource = timeSinceStartup;
}

void SetScreenOverlayTextureSource(Texture2D* (*findTexture)(const char* name))
{
    s_TextureSource = findTexture;
}

void ResetScreenOverlayCaches()
{
    s_WatermarkLookedUp = false;
    s_WatermarkID = 0;
}

void DrawScreenOverlays()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->isDebugBuild)
        DrawWatermark(kWatermarkDevelopment, 3);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The comparison is strict, so at exactly 4.5 seconds the splash is already over.
    if (settings != nullptr && settings->m_ShowOrvexSplashScreen && TimeSinceStartup() < kSplashDuration)
        DrawSplashScreen();
}

int DrawWatermark(int kind, int offset)
{
    if (kind != kWatermarkDevelopment || s_Drawer == nullptr)
        return 0;
    if (!s_WatermarkLookedUp)
    {
        // Set before the search so that a missing texture is not searched for again on every
        // frame; ResetScreenOverlayCaches allows a new search.
        s_WatermarkLookedUp = true;
        if (Texture2D* texture = FindOverlayTexture(kWatermarkDevelopmentName))
            s_WatermarkID = texture->GetInstanceID();
    }
    // The ID is resolved on each draw instead of keeping a pointer, so a texture that no longer
    // resolves gives null and the watermark is skipped.
    Texture2D* texture = s_WatermarkID != 0 ? DereferenceAs<Texture2D>(s_WatermarkID) : nullptr;
    if (texture == nullptr)
        return 0;
    const int w = texture->GetDataWidth(), h = texture->GetDataHeight();
    const Rectf window = s_Drawer->GetWindowRect();
    // With a texture 32 high in a window 600 high, offset -1 becomes -1 + 1 - 32 + 600 = 568, so
    // the quad spans y 568 to 600. Offset 3 stays as it is and spans 3 to 35.
    if (offset < 0)
        offset = offset + 1 - h + int(window.height);
    s_Drawer->BeginPixelCoordinates();
    // The quad starts at offset + h and its negative height draws it down to offset. The extra 1
    // leaves a one pixel gap at the right: width 128 in a window of 800 starts at x 671.
    s_Drawer->DrawTextureRect(Rectf(window.width - float(w) - 1, float(offset + h), float(w), float(-h)), *texture,
                              ToColor32(0.5f, 0.5f, 0.5f, 0.5f));
    s_Drawer->EndPixelCoordinates();
    return h;
}

void DrawSplashScreen()
{
    if (s_Drawer == nullptr || !GfxDeviceExists())
        return;
    Texture2D* cube = FindOverlayTexture(kSplashCube);
    Texture2D* text = FindOverlayTexture(kSplashText);
    Texture2D* back = FindOverlayTexture(kSplashBack);
    // All three textures must be present, otherwise no frame is begun and the screen is left as it
    // was.
    if (cube == nullptr || text == nullptr || back == nullptr)
        return;

    const float t = float(TimeSinceStartup());
    const Rectf window = s_Drawer->GetWindowRect();
    const int windowWidth = int(window.width), windowHeight = int(window.height);
    const int smaller = std::min(windowWidth, windowHeight);
    // The threshold is 1177.6, so a smaller edge of 1177 gives 256 and 1178 gives 512. The caption
    // follows from the size: 256 gives 307 x 65, 512 gives 614 x 130.
    const int size = float(smaller) >= 512 * 2.3f ? 512 : 256;
    const int captionWidth = int(float(size) * 1.2f);
    const int captionHeight = int(float(captionWidth) * 0.213f);

    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    // Tested before BeginPixelCoordinates, so the early return leaves no saved matrices to put
    // back.
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        return;
    }
    const float background[4] = {34 / 255.0f, 44 / 255.0f, 55 / 255.0f, 1.0f};
    s_Drawer->ClearViewport(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, background, 1.0f, 0);

    s_Drawer->BeginPixelCoordinates();
    // Smooth fade-out: alpha is 1 up to 3.8 seconds, 0.5 at 4.15 and 0 from 4.5. The clamp also
    // covers a clock that passes the end after the caller's check.
    const float f = std::clamp((t - 3.8f) / 0.70000005f, 0.0f, 1.0f);
    const float alpha = 1.0f - (3 * f * f - 2 * f * f * f);
    const int halfW = windowWidth / 2, halfH = windowHeight / 2;
    // In a 1280 x 720 window the size is 256, so the cube starts at x 512 and spans y 516 down to
    // 260, its centre raised by 256 / 9 = 28.
    s_Drawer->DrawTextureRect(
        Rectf(float(halfW - size / 2), float(halfH + size / 2 + size / 9), float(size), float(-size)), *cube,
        ToColor32(0.5f, 0.5f, 0.5f, alpha));
    // In the same window the caption starts at x 487 and spans y 307 down to 242. It overlaps the
    // cube's lower part, so it has to be drawn second.
    s_Drawer->DrawTextureRect(Rectf(float(halfW - captionWidth / 2), float(halfH + captionHeight / 2 - size / 3),
                                    float(captionWidth), float(-captionHeight)),
                              *text, ToColor32(1, 1, 1, alpha));
    device.EndFrame();
    s_Drawer->EndPixelCoordinates();
}
