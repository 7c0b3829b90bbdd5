#pragma once
// The text-components kit that the game's pages use: its managed image and its one registration
// point. The player and the builder register it after the UI library and before the game.

constexpr const char* kTextComponentsAssemblyFileName = "TextComponents.dll";
constexpr const char* kTextComponentsNamespace = "TMPro";

// Registers the kit's classes (idempotent; registers the UI library first).
void RegisterTextComponentsClasses();
