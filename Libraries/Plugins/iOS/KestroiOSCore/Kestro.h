#pragma once
// The holder of the store secret, one text for the process. Until the first initializeWithSecret
// the bundle's Info setting "KestroPlaceholderSecret" stands in its place ("" when missing).
// Any thread.

#include <optional>
#include <string>

class Kestro
{
public:
    // Replaces the secret; nil leaves the store without one.
    static void initializeWithSecret(std::optional<std::string> secret);
    // The secret, the placeholder before it was set; nil after a nil secret.
    static std::optional<std::string> secret();

    // Tests: back to the placeholder.
    static void resetForTesting();
};
