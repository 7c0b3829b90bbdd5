#pragma once
// The overlays drawn over every finished frame: the development watermark in debug builds and,
// for the first 4.5 seconds when the player settings ask for it, the animated splash screen. Both
// come from the built-in resources and draw through the installed ScreenOverlayDrawer.

enum WatermarkKind
{
    kWatermarkDevelopment = 0,
};

// Per frame: the watermark (debug builds), then the splash while it lasts.
void DrawScreenOverlays();
// The watermark at the window's right edge, offset pixels below the top (a negative offset counts
// from the bottom); answers the texture's height, or 0 when the texture is missing.
int DrawWatermark(int kind, int offset);
// One splash frame at the current time since start-up.
void DrawSplashScreen();

class Texture2D;

// Tests: the clock the overlays read (null: the engine's time since start-up), where they find
// their textures by name (null: the built-in resources), and the watermark cache dropped.
void SetScreenOverlayTimeSource(double (*timeSinceStartup)());
void SetScreenOverlayTextureSource(Texture2D* (*findTexture)(const char* name));
void ResetScreenOverlayCaches();
