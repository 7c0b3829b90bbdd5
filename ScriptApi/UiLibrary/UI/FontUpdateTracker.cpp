/*
 * Keeps one process-wide map from a font's instance ID to the texts that use it, and passes a
 * font's texture rebuild on to them. Tracking a text also makes sure the font event is subscribed;
 * the event then arrives at RebuildForFont, which looks up the font's list and tells its texts.
 * Tracking and untracking both file a text under the font it reports at that moment, so a text has
 * to be untracked before its font is changed.
 */
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <map>
#include <vector>

namespace OrvexEngine
{
namespace UI
{
namespace
{
struct TrackedText
{
    IFontTrackedText* text;
    ScriptingGCHandle handle; // keeps the text's object for the list (the collector does not scan it)
};

// By the font's instance ID: every wrapper of one font is one entry.
std::map<int, std::vector<TrackedText>>& Tracked()
{
    static std::map<int, std::vector<TrackedText>> s_Tracked;
    return s_Tracked;
}

// Reads through the pointer unchecked, so callers rule out a null font first.
int FontKey(const Ref<Font>& font)
{
    return static_cast<const Managed::WrapperObject*>(font.Get())->m_InstanceID;
}
} // namespace

void FontUpdateTracker::ListenToFontRebuilds()
{
    static bool s_Listening = false;
    if (s_Listening)
        return;
    // Set before subscribing, so a nested call made while the class is being resolved returns at
    // once and the handler is added a single time.
    s_Listening = true;
    Managed::ClassRecord* klass = Managed::ClassOf<FontUpdateTracker>();
    Font::add_textureRebuilt(
        Managed::DelegateNew(Events::OrvexActionClass(1), nullptr, DeclaredMethod(klass, "RebuildForFont")));
}

void FontUpdateTracker::TrackText(IFontTrackedText* text)
{
    if (text == nullptr)
        return;
    ListenToFontRebuilds();
    Ref<Font> font = text->GetTrackedFont();
    if (!font)
        return;
    std::vector<TrackedText>& list = Tracked()[FontKey(font)];
    Managed::ObjectHeader* object = text->GetTrackedObject();
    // Compared by managed object and not by interface pointer, so two links to one object make one
    // entry.
    for (const TrackedText& entry : list)
        if (entry.text->GetTrackedObject() == object)
            return;
    list.push_back(TrackedText{text, object != nullptr ? ScriptingGCHandleNew(object) : 0});
}

void FontUpdateTracker::UntrackText(IFontTrackedText* text)
{
    if (text == nullptr)
        return;
    Ref<Font> font = text->GetTrackedFont();
    if (!font)
        return;
    auto found = Tracked().find(FontKey(font));
    if (found == Tracked().end())
        return;
    std::vector<TrackedText>& list = found->second;
    Managed::ObjectHeader* object = text->GetTrackedObject();
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->text == text || (object != nullptr && it->text->GetTrackedObject() == object))
        {
            if (it->handle != 0)
                ScriptingGCHandleFree(it->handle);
            // The handle is freed before the entry that holds its value goes. An emptied list
            // keeps its key, so FontCount does not drop.
            list.erase(it);
            return;
        }
    }
}

void FontUpdateTracker::RebuildForFont(Ref<Font> font)
{
    if (font.Get() == nullptr)
        return;
    auto found = Tracked().find(FontKey(font));
    if (found == Tracked().end())
        return;
    // A text may untrack itself while it is told: walk a copy.
    const std::vector<TrackedText> texts = found->second;
    for (const TrackedText& entry : texts)
        entry.text->FontTextureChanged();
}

size_t FontUpdateTracker::TrackedCount(Ref<Font> font)
{
    if (font.Get() == nullptr)
        return 0;
    auto found = Tracked().find(FontKey(font));
    return found != Tracked().end() ? found->second.size() : 0;
}

size_t FontUpdateTracker::FontCount()
{
    return Tracked().size();
}

// Frees the handles before dropping the map that holds them. The subscription flag stays set, so a
// later TrackText does not subscribe again.
void FontUpdateTracker::ClearForTests()
{
    for (auto& [key, list] : Tracked())
        for (const TrackedText& entry : list)
            if (entry.handle != 0)
                ScriptingGCHandleFree(entry.handle);
    Tracked().clear();
}
// Abstract plus sealed is how the runtime marks a static class. RebuildForFont has to be
// registered under this name, because ListenToFontRebuilds looks it up by that string.
void FontUpdateTracker::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<FontUpdateTracker>(kUiAssemblyFileName, kUiNamespace, "FontUpdateTracker", nullptr,
                                    kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&FontUpdateTracker::RebuildForFont>("RebuildForFont", kMethodPrivate)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
