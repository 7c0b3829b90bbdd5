#pragma once
// The base of every particle module: its "enabled" flag. The system calls a module's operations
// directly (there are no other virtual calls) and only while it is enabled, the initial module
// excepted. Each module's Transfer starts with TransferBase and ends with the module's
// CheckConsistency, in every backend.

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;

    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

    // "enabled" ("bool"), then the stream aligned to 4 bytes.
    template <class TransferFunction> void TransferBase(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};
