#pragma once
// eSocialType: the social services a player can have an account of.

#include <cstdint>

enum eSocialType : int32_t
{
    SOCIAL_INVALID = 0,
    SOCIAL_SELF = 1,
    SOCIAL_FACEBOOK = 2,
    SOCIAL_NATIVE = 3, // Game Center
};
constexpr int kSocialTypeCount = 4;
void RegisterManagedClass(eSocialType*);
