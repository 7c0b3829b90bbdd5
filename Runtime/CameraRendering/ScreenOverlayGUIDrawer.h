#pragma once
// The camera layer's drawer for the screen overlays (splash screen, development watermark): the
// render manager's window rectangle, pixel coordinates of the window (with an identity world
// matrix) and the GUI texture's quad.

// Installs the drawer (start-up); Uninstall removes it again (tests).
void InstallScreenOverlayDrawer();
void UninstallScreenOverlayDrawer();
