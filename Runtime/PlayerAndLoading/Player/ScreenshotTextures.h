#pragma once
// The texture module's side of the enlarged screenshot: every live texture and the global
// anisotropy limits, handed to the screenshot writer.

#include <cstdint>
#include <vector>

class ScreenshotTexture;

// Installs the source below as the screenshot writer's texture source.
void InstallScreenshotTextureSource();
// Every live texture (any class deriving from Texture), in instance-ID order. The entries stay
// valid until the next call; each finds its texture by instance ID, so one destroyed meanwhile
// answers defaults and ignores writes.
void CollectScreenshotTextures(std::vector<ScreenshotTexture*>& out);
