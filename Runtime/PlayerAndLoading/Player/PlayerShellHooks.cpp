/*
 * Keeps one process-wide set of the shell's hooks, open to change in place through a reference.
 */
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"

namespace
{
PlayerShellHooks s_Hooks;
} // namespace

PlayerShellHooks& GetPlayerShellHooks()
{
    return s_Hooks;
}

void SetPlayerShellHooks(const PlayerShellHooks* hooks)
{
    // Replaces the whole set: entries left null clear earlier ones.
    s_Hooks = hooks != nullptr ? *hooks : PlayerShellHooks();
}

std::string GetPlayerDocumentsFolder()
{
    return s_Hooks.documentsFolder != nullptr ? s_Hooks.documentsFolder() : std::string();
}
