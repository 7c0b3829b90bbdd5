#pragma once
// What the friends-score database client's checks start from: the social-network kit logged in as
// player 11 (the token "a+b&c", the app 77) from a settings file made for the purpose, and the
// social players: me (11) and a friend (22) on one "Main" board of two slots, ids in the clear.

#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "ScriptApi/RenderingClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// `settingsName` names the settings file in the test's temporary folder (removed once read).
inline void LogInTheDatabaseTestKit(const char* settingsName)
{
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "-" + settingsName;
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("user.id = 11\naccess.token = a+b&c\napp.id = 77\n", file);
    std::fclose(file);
    Facebook::FB::ResetForTesting(path);
    std::remove(path.c_str());
    Facebook::FB::SetLoggedInForTesting(true);
}

// Makes `social` the manager's instance with me and the friend in it.
inline void AddTheDatabaseTestPlayers(cSocialPlayerManager& social, cSocialPlayer*& me, cSocialPlayer*& friendPlayer)
{
    cSocialPlayerManager::s_Instance = &social;
    social.AddLeaderboardMode(Managed::StringNew("Main"), false, 2);
    me = cSocialPlayer::New(SOCIAL_FACEBOOK, Managed::StringNew("11"), Managed::StringNew("Me"), Managed::StringNew("Me"), nullptr);
    social.AddPlayer(me);
    social.m_Me = me;
    social.m_EncryptAssociatedIDs = false;
    social.m_DefaultPlayerTexture = OrvexEngine::Texture2D::New(4, 4);
    friendPlayer = cSocialPlayer::New(SOCIAL_FACEBOOK, Managed::StringNew("22"), Managed::StringNew("Bo"), Managed::StringNew("B"), nullptr);
    social.AddPlayer(friendPlayer);
}
