#pragma once
// The internal calls of OrvexEngine.Camera (21): clip planes, depth, masks, clear flags and the
// depth-texture mode, the background colour, the pixel rectangle, the target texture, screen
// conversions, the camera enumeration, the main camera and the mouse-event raycasts (3D through
// the physics module's raycast interface; null while no physics module is installed).

// Adds every Camera internal call to the internal-call table.
void RegisterCameraInternalCalls();
