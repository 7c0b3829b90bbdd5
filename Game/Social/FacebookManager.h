#pragma once
// The Facebook manager in its least form so far: the singleton and the static event of a login
// the player starts by hand (which tests raise).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

struct cFacebookManager : OrvexEngine::MonoBehaviour
{
    static cFacebookManager* s_Instance;
    static cFacebookManager* GetInstance() { return s_Instance; }

    // Raised when the player starts a Facebook login by hand.
    static cStaticEvent<> OnManualFBLoginCall;

    static void RegisterManagedClass();
};
