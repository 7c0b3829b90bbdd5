#pragma once
// The camera layer's drawer for the screen overlays (splash screen, development watermark): the
// render manager's window rectangle, pixel coordinates of the current target and the GUI
// texture's quad.

class GfxDevice;

// World and view identity, projection orthographic over the current target in pixels (origin at
// the bottom left, y up): the active render texture's size, else the window rectangle's.
void SetupPixelCoordinatesForActiveTarget(GfxDevice& device);

// Installs the drawer (start-up); Uninstall removes it again (tests).
void InstallScreenOverlayDrawer();
void UninstallScreenOverlayDrawer();
