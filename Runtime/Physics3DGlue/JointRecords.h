#pragma once
// The value records of the joints: hinge spring, motor and limits; soft limits and their springs
// (and the older per-limit record, read only when converting old data); the configurable joint's
// drive. Their transfers are in Internal/JointTransfers.h, for the joints' own sources.

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f; // degrees
    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct JointMotor
{
    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    int freeSpin = 0;
    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// In memory min, minBounce, max, maxBounce, contactDistance; serialized min, max first.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float contactDistance = 0.0f;
    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f; // 0 or less: automatic
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The record older data kept per limit, spring included.
struct SoftJointLimitOld
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit_Orvex4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct JointDrive
{
    enum : int
    {
        kPosition = 1,
        kVelocity = 2,
    };
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.40282347e38f;
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
