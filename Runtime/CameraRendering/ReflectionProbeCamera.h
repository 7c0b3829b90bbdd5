#pragma once
// The camera side of realtime reflection probes: the hidden probe camera and its cube and card
// renders, installed into lighting's probe hooks at start-up. Main thread only.

// Installs the hooks (the player's start-up and tests that render probes).
void InstallReflectionProbeRenderHooks();
// The lighting GPU objects the camera layer's draws made: the sky's vertex buffers.
void ReleaseLightingGpuObjects();
