#include "Platform/UIKit/Screen.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Device.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace UIKit
{
const char* const kScreenDidConnectNotification = "ScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "ScreenDidDisconnectNotification";

struct Screen::Registry
{
    Screen* m_Main = nullptr;
    bool m_MainPresent = true;
    std::vector<Screen*> m_Connected; // the main one first while present
};

Screen::Screen(float width, float height, float scale) : m_Width(width), m_Height(height), m_Scale(scale)
{
    SetSize(width, height, scale);
}

Screen::~Screen()
{
    ClearModes();
}

void Screen::ClearModes()
{
    for (ScreenMode* mode : m_Modes)
        delete mode;
    m_Modes.clear();
    m_CurrentMode = nullptr;
}

Screen::Registry& Screen::GetRegistry()
{
    // Never destroyed: windows in static objects may still point at their screen at exit.
    static Registry* s_Registry = [] {
        auto* registry = new Registry;
        const DeviceFacts& facts = Device::Current().Facts();
        registry->m_Main = new Screen(facts.m_ScreenWidth, facts.m_ScreenHeight, facts.m_ScreenScale);
        registry->m_Connected.push_back(registry->m_Main);
        return registry;
    }();
    return *s_Registry;
}

Size Screen::NativeSize() const
{
    return Size{std::round(m_Width * m_Scale), std::round(m_Height * m_Scale)};
}

void Screen::SetCurrentMode(ScreenMode* mode)
{
    assert(mode == nullptr || std::find(m_Modes.begin(), m_Modes.end(), mode) != m_Modes.end());
    m_CurrentMode = mode;
}

void Screen::SetSize(float widthPoints, float heightPoints, float scale)
{
    m_Width = widthPoints;
    m_Height = heightPoints;
    m_Scale = scale;
    ClearModes();
    const Size pixels = NativeSize();
    m_CurrentMode = AddMode(pixels.width, pixels.height);
}

ScreenMode* Screen::AddMode(float widthPixels, float heightPixels)
{
    auto* mode = new ScreenMode;
    mode->size = Size{widthPixels, heightPixels};
    m_Modes.push_back(mode);
    return mode;
}

Screen* Screen::Main()
{
    Registry& r = GetRegistry();
    return r.m_MainPresent ? r.m_Main : nullptr;
}

const std::vector<Screen*>& Screen::Screens()
{
    return GetRegistry().m_Connected;
}

Screen* Screen::ConnectScreen(float widthPoints, float heightPoints, float scale)
{
    Screen* screen = new Screen(widthPoints, heightPoints, scale);
    GetRegistry().m_Connected.push_back(screen);
    Foundation::NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

void Screen::DisconnectScreen(Screen* screen)
{
    Registry& r = GetRegistry();
    if (screen == nullptr || screen == r.m_Main)
        return;
    auto found = std::find(r.m_Connected.begin(), r.m_Connected.end(), screen);
    if (found == r.m_Connected.end())
        return;
    // Observers still find the screen listed and alive while they clean up after it.
    Foundation::NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    found = std::find(r.m_Connected.begin(), r.m_Connected.end(), screen);
    if (found != r.m_Connected.end())
        r.m_Connected.erase(found);
    delete screen;
}

void Screen::SetMainScreenPresent(bool present)
{
    Registry& r = GetRegistry();
    r.m_MainPresent = present;
    auto found = std::find(r.m_Connected.begin(), r.m_Connected.end(), r.m_Main);
    if (!present && found != r.m_Connected.end())
        r.m_Connected.erase(found);
    else if (present && found == r.m_Connected.end())
        r.m_Connected.insert(r.m_Connected.begin(), r.m_Main);
}

void Screen::Reset()
{
    Registry& r = GetRegistry();
    for (Screen* screen : r.m_Connected)
        if (screen != r.m_Main)
            delete screen;
    r.m_Connected.assign(1, r.m_Main);
    r.m_MainPresent = true;
    const DeviceFacts& facts = Device::Current().Facts();
    r.m_Main->SetSize(facts.m_ScreenWidth, facts.m_ScreenHeight, facts.m_ScreenScale);
    r.m_Main->m_NativeScale = 0.0f;
    r.m_Main->m_RespondsToNativeScale = true;
    r.m_Main->m_OverscanCompensation = kScreenOverscanCompensationScale;
}
} // namespace UIKit
