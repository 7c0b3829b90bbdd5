#pragma once
// cButton: the game's one button script. Its button's click is wired to ButtonPressed, and
// m_ButtonType picks which of the game's fixed actions the click runs (pause and quit a run, start
// one, the in-run gadgets, the menu pages and popups, music and sound, or just a click sound).
// After every click, refused or not, the run's touch input is reset so the tap that hit the
// button is not also a swipe or a tap of the run.

#include "Game/Run/EasyMenu.h"
#include "ScriptApi/EngineObjects.h"

struct cButton : OrvexEngine::MonoBehaviour
{
    eButton m_ButtonType = eButton::COUNT; // scene; COUNT: no action

    void ButtonPressed();

    static void RegisterManagedClass();

private:
    // The action of m_ButtonType, before the input reset.
    void Act();
    void ActUseDrone();
    // True while a menu page switch (the gems, microfilms or missions page) is under way.
    static bool MenuPageSwitching();
};
