/*
 * Simulates a controller framework that has to be loaded before its class can be found by name.
 * LoadFrameworkBundle sets a flag that LookUpControllerClass requires, while tests connect and
 * remove controllers through the class object directly. The flags and the list of owned
 * controllers live in one shared state.
 */
#include "Platform/UIKit/GameController.h"

#include <algorithm>
#include <cstring>

namespace UIKit
{
namespace
{
const char* const kFrameworkPath = "/System/Library/Frameworks/GameController.framework";

struct FrameworkState
{
    bool installed = true;
    bool loaded = false;
    std::vector<GameController*> controllers;
};

FrameworkState& State()
{
    static FrameworkState s_State;
    return s_State;
}

GameControllerClass s_ControllerClass;
} // namespace

void GameController::PressPause()
{
    if (m_PausedHandler != nullptr)
        m_PausedHandler(*this);
}

const std::vector<GameController*>& GameControllerClass::Controllers() const
{
    return State().controllers;
}

GameController& GameControllerClass::Connect(bool extendedProfile)
{
    GameController* controller = new GameController(extendedProfile);
    State().controllers.push_back(controller);
    return *controller;
}

void GameControllerClass::Disconnect(GameController& controller)
{
    // Only a listed controller is deleted; for any other the call does nothing. Afterwards,
    // references obtained from Connect to this controller are invalid.
    std::vector<GameController*>& list = State().controllers;
    auto it = std::find(list.begin(), list.end(), &controller);
    if (it == list.end())
        return;
    list.erase(it);
    delete &controller;
}

void GameControllerClass::DisconnectAll()
{
    for (GameController* controller : State().controllers)
        delete controller;
    State().controllers.clear();
}

bool LoadFrameworkBundle(const char* path)
{
    FrameworkState& state = State();
    if (!state.installed || path == nullptr || std::strcmp(path, kFrameworkPath) != 0)
        return false;
    state.loaded = true;
    return true;
}

GameControllerClass* LookUpControllerClass(const char* name)
{
    if (!State().loaded || name == nullptr || std::strcmp(name, "GCController") != 0)
        return nullptr;
    return &s_ControllerClass;
}

void SetGameControllerFrameworkInstalled(bool installed)
{
    // Affects later loads only: a framework that is already loaded can still be looked up until
    // the reset clears that flag.
    State().installed = installed;
}

void ResetGameControllerFrameworkForTesting()
{
    // Deletes every connected controller, so tests must not keep references across a reset.
    s_ControllerClass.DisconnectAll();
    State().installed = true;
    State().loaded = false;
}

GameControllerClass& GameControllerClassForTesting()
{
    return s_ControllerClass;
}
} // namespace UIKit
