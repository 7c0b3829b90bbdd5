/*
 * Holds one process-wide optional secret behind a mutex. A value given by initializeWithSecret
 * takes precedence; until then, and again after resetForTesting, secret() reads the bundle's
 * setting at each call.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"

#include <mutex>

namespace
{
struct SecretState
{
    std::mutex m_Mutex;
    // Kept apart from m_Secret so that initialising with nullopt counts as set: secret() then
    // returns nullopt, not the bundle's setting.
    bool m_Set = false;
    std::optional<std::string> m_Secret;
};

SecretState& Secret()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static SecretState* s_State = new SecretState;
    return *s_State;
}
} // namespace

void Kestro::initializeWithSecret(std::optional<std::string> secret)
{
    SecretState& state = Secret();
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    state.m_Set = true;
    state.m_Secret = std::move(secret);
}

std::optional<std::string> Kestro::secret()
{
    SecretState& state = Secret();
    {
        std::lock_guard<std::mutex> lock(state.m_Mutex);
        if (state.m_Set)
            return state.m_Secret;
    }
    // a setting, not a built-in text: data written under it stays readable only under the same value
    return Foundation::Bundle::Main().Info().GetString("KestroPlaceholderSecret");
}

void Kestro::resetForTesting()
{
    SecretState& state = Secret();
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    state.m_Set = false;
    state.m_Secret.reset();
}
