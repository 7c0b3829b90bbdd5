/*
 * Fills a list of player rows from the social player registry, reusing pooled row objects between
 * refreshes. A refresh has two stages: a request clears the rows and sets a flag, then Update
 * polls until no listed service is busy and runs the refresh, which grows the pool, fills the rows
 * and places them. Request, refresh and fill are dispatched through managed virtual slots, so the
 * global variant replaces those steps but shares the pool, layout and login prompts. The base
 * class has to be registered before the first dispatch, since that sets the slot records.
 */
#include "Game/Social/LeaderboardDisplay.h"

#include "Game/GameClasses.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Records of the three virtual methods as the base class declares them, null until registration.
// All instances share them: the record names the slot, and the object passed along with it decides
// which body runs.
const Managed::MethodRecord* s_RequestRefreshSlot = nullptr;
const Managed::MethodRecord* s_RefreshLeaderboardSlot = nullptr;
const Managed::MethodRecord* s_PopulateLeaderboardSlot = nullptr;

// A null object or a null name gives an empty string, so log messages can be built without further
// checks.
std::string LeaderboardObjectName(OrvexEngine::Object* object)
{
    Managed::StringObject* name = object != nullptr ? object->get_name() : nullptr;
    return name != nullptr ? Managed::StringToUTF8(name) : std::string();
}

bool LeaderboardListsService(const Managed::Array<eSocialType>* types, eSocialType socialType)
{
    if (types == nullptr)
        return false;
    // The cast is only there to reach the element access; the array is read and not changed.
    for (int32_t i = 0; i < types->m_Length; ++i)
        if (const_cast<Managed::Array<eSocialType>&>(*types)[i] == socialType)
            return true;
    return false;
}

// The first listed service (SOCIAL_SELF skipped) the player has an account of; else the first
// listed entry.
eSocialType LeaderboardServiceShown(const cSocialPlayer* player, Managed::Array<eSocialType>* types)
{
    // With SOCIAL_SELF, SOCIAL_FACEBOOK and SOCIAL_NATIVE listed, a player with only a native
    // account gives SOCIAL_NATIVE, and one with neither account gives SOCIAL_SELF, the first
    // entry. Both pointers must be non-null; the fill checks them before calling.
    for (int32_t i = 0; i < types->m_Length; ++i)
        if ((*types)[i] != SOCIAL_SELF && player->IsConnectedToSocialService((*types)[i]))
            return (*types)[i];
    return types->m_Length > 0 ? (*types)[0] : SOCIAL_INVALID;
}

// Reads the child's own active flag, so a row still counts while one of its parents is hidden. An
// empty reference counts as inactive.
bool LeaderboardIsActiveSelf(const OrvexEngine::Ref<OrvexEngine::Transform>& child)
{
    return child && child->get_gameObject()->get_activeSelf();
}
} // namespace

void RegisterManagedClass(eLeaderboardScrollType*)
{
    Managed::ClassBuilder<eLeaderboardScrollType>(kGameAssemblyFileName, "QVSocial", "cLeaderboardDisplay/eLeaderboardScrollType",
                                                  nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(eLeaderboardDisplayType*)
{
    Managed::ClassBuilder<eLeaderboardDisplayType>(kGameAssemblyFileName, "QVSocial",
                                                   "cLeaderboardDisplay/eLeaderboardDisplayType", nullptr,
                                                   Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// The list, the array and both events start as empty objects, not null. An instance without
// services is therefore caught by the length test in Awake.
cLeaderboardDisplay::cLeaderboardDisplay()
    : m_LeaderboardItems(static_cast<Managed::List<cAvatarDisplay*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cAvatarDisplay*>>(), 0))),
      m_LeaderboardName(Managed::StringNew("Main")),
      m_SocialTypes(static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 0))),
      m_BeforeEnable(OrvexEngine::Events::OrvexEvent::New()), m_AfterRefresh(OrvexEngine::Events::OrvexEvent::New())
{
}

int cLeaderboardDisplay::PoolSize() const
{
    // A missing list reads as an empty pool, so loops bounded by PoolSize() do nothing.
    return m_LeaderboardItems != nullptr ? m_LeaderboardItems->m_Size : 0;
}

cAvatarDisplay* cLeaderboardDisplay::PoolItem(int index) const
{
    // Callers keep the index between 0 and PoolSize() - 1.
    return *static_cast<cAvatarDisplay**>(Managed::ListElementAddress(m_LeaderboardItems, index));
}

// ---- lifecycle

void cLeaderboardDisplay::Awake()
{
    // This is only a warning: the pool is still built, and Update takes an empty list as having no
    // service to wait for.
    if (m_SocialTypes == nullptr || m_SocialTypes->m_Length == 0)
        OrvexEngine::Debug::LogWarning(Managed::StringNew(
            ("Leaderboard " + LeaderboardObjectName(get_gameObject().Get()) + " must have a list of social types to use")
                .c_str()));
    // Called for its side effect: it caches the container's transform, which AddNewAvatarItem
    // reads when m_AddItemsToObject is set.
    GetItemParent();
    for (int i = 0; i < m_InitialPoolSize; ++i)
        AddNewAvatarItem();
}

void cLeaderboardDisplay::OnEnable()
{
    // The event is only flagged here and raised by the next Update.
    m_bBeforeEnableInvoke = true;
    // Starting again from zero lets AfterRefresh raise its event once more for this enable.
    m_RefreshCount = 0;
    ResetLeaderboardItems();
    ShowRefreshDisplay(true);
    ShowFacebookLoginIncentive(false);
    ShowGameCenterLoginIncentive(false);
    if (m_RefreshOnEnable)
        RequestRefresh(true);
    // Records a login that already exists, so Update does not take it for a new one and ask for a
    // second refresh.
    cFacebookManager* facebook = cFacebookManager::GetInstance();
    m_FBLoggedIn = facebook != nullptr && facebook->IsLoggedIn();
}

void cLeaderboardDisplay::Update()
{
    if (m_bBeforeEnableInvoke)
    {
        // Cleared before the event is raised, so a listener that switches the object off and on
        // again can set the flag anew without losing it.
        m_bBeforeEnableInvoke = false;
        if (m_BeforeEnable != nullptr)
            m_BeforeEnable->Invoke();
    }
    // Watches for a Facebook login made while the list is enabled. The flag latches, so this asks
    // for a refresh at most once per enable. The request is not forced and leaves the timer as it
    // stands.
    if (!m_FBLoggedIn)
    {
        cFacebookManager* facebook = cFacebookManager::GetInstance();
        if (facebook != nullptr && facebook->IsLoggedIn())
        {
            m_FBLoggedIn = true;
            RequestRefresh(false);
        }
    }
    if (!m_RefreshQueued)
        return;
    m_InitalRefreshRequestTimer += OrvexEngine::Time::get_deltaTime();
    // A forced request has set the timer to the full interval, so it passes here at once.
    // Otherwise, with an interval of 0.5 s and a service that stays busy, the services are asked
    // about every half second.
    if (m_InitalRefreshRequestTimer < m_TimeBetweenInitialRefreshRequests)
        return;
    m_InitalRefreshRequestTimer = 0.0f;
    // One busy service holds back the whole list, so rows are not filled from half-updated data. A
    // null or empty list waits for nothing.
    if (m_SocialTypes != nullptr)
        for (int32_t i = 0; i < m_SocialTypes->m_Length; ++i)
            if (cSocialPlayerManager::WaitingForServiceRefresh((*m_SocialTypes)[i]))
                return; // polled again one interval later
    ShowRefreshDisplay(false);
    RefreshLeaderboard();
    m_RefreshQueued = false;
}

void cLeaderboardDisplay::OnDisable()
{
    m_RefreshCount = 0;
    // Drops a request still waiting, so a later enable with m_RefreshOnEnable off does not resume
    // it.
    m_RefreshQueued = false;
}

// ---- virtual slots

void cLeaderboardDisplay::RequestRefresh(bool force)
{
    // The array holds the address of the argument, not its value, so the parameter must live until
    // the call returns. Code in this class calls these wrappers and not the Slot bodies, otherwise
    // the derived versions would be bypassed.
    void* args[] = {&force};
    OrvexEngine::UI::CallOverrideOrRaise(this, s_RequestRefreshSlot, args);
}

void cLeaderboardDisplay::RefreshLeaderboard()
{
    OrvexEngine::UI::CallOverrideOrRaise(this, s_RefreshLeaderboardSlot, nullptr);
}

void cLeaderboardDisplay::PopulateLeaderboard(int numDisplayItemsNeeded)
{
    void* args[] = {&numDisplayItemsNeeded};
    OrvexEngine::UI::CallOverrideOrRaise(this, s_PopulateLeaderboardSlot, args);
}

void cLeaderboardDisplay::QueueRefresh(bool force)
{
    // Rows are cleared at once, so old scores do not stay beside the refresh indicator. Since the
    // request is a single flag, several requests before the next poll end in one refresh, and an
    // unforced one does not restart the timer.
    ResetLeaderboardItems();
    ShowRefreshDisplay(true);
    if (force)
        m_InitalRefreshRequestTimer = m_TimeBetweenInitialRefreshRequests; // polls on the next frame
    m_RefreshQueued = true;
}

void cLeaderboardDisplay::RequestRefreshSlot(bool force)
{
    ShowFacebookLoginIncentive(false);
    ShowGameCenterLoginIncentive(false);
    QueueRefresh(force);
    // With the flag off, no new data is asked for and the refresh shows what the registry already
    // holds.
    if (!m_UpdateFromDatabaseOnRefresh)
        return;
    // Facebook data is requested only when that service is listed, while the Game Center score
    // below is requested whatever m_SocialTypes holds.
    if (LeaderboardListsService(m_SocialTypes, SOCIAL_FACEBOOK))
        if (cQVDatabaseController* database = cQVDatabaseController::GetInstance())
            database->RefreshDataRequest(false);
    if (cGameCenterManager* gameCenter = cGameCenterManager::GetInstance())
        gameCenter->GetLeaderboardScoreWithName(m_LeaderboardName);
}

void cLeaderboardDisplay::RefreshLeaderboardSlot()
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    // Without a manager the rows end up empty and hidden, and m_AfterRefresh is not raised because
    // AfterRefresh is not reached.
    if (manager == nullptr)
    {
        ResetLeaderboardItems();
        return;
    }
    // The fill takes players in registry order and numbers them from 1, so the sort has to come
    // first. Only the weekly order depends on m_HistoryIndex.
    if (m_DisplayType == WEEKLY_SCORES)
        manager->SortListByScore(m_LeaderboardName, m_HistoryIndex, ME_FIRST);
    else
        manager->SortListByAllTimeHighScore(m_LeaderboardName, ME_FIRST);
    const int needed = manager->GetNumberOfSocialPlayersForSocialService(m_SocialTypes);
    // The order matters: growing first lets new rows be reset with the others, resetting later
    // would wipe the filled rows, and positioning needs the m_NumActiveItems that the fill counts.
    GrowPool(needed);
    ResetRowsForFill(needed);
    PopulateLeaderboard(needed);
    PositionLeaderboardItems();
    // The prompts follow the fill because their place is found by counting active children. True
    // means show if needed: a connected service gets no prompt.
    ShowFacebookLoginIncentive(true);
    ShowGameCenterLoginIncentive(true);
    AfterRefresh();
}

void cLeaderboardDisplay::PopulateLeaderboardSlot(int numDisplayItemsNeeded)
{
    m_NumActiveItems = 0;
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (manager == nullptr || m_SocialTypes == nullptr)
        return;
    // One walk of the registry: the i-th listed player is the next one found, so the rows cost
    // the registry's length, not a search from its start per row.
    const int players = manager->GetNumberOfSocialPlayers();
    // Carries over from row to row. With players A, B and C of whom only B and C match, row 0
    // skips A, takes B and leaves next at 2; row 1 then takes C.
    int next = 0;
    const int pool = PoolSize();
    for (int i = 0; i < pool && i < numDisplayItemsNeeded; ++i)
    {
        cSocialPlayer* player = nullptr;
        while (next < players && player == nullptr)
        {
            cSocialPlayer* candidate = manager->GetPlayerAtIndex(next++);
            if (candidate != nullptr && candidate->IsConnectedToSocialService(m_SocialTypes))
                player = candidate;
        }
        cAvatarDisplay* item = PoolItem(i);
        item->SetVisible(true);
        // The rank is the row's place in this list, not one reported by a service. If the registry
        // runs out early, the row is still shown and counted, with a null player and
        // SOCIAL_INVALID.
        item->ChangeSocialPlayer(player, player != nullptr ? LeaderboardServiceShown(player, m_SocialTypes) : SOCIAL_INVALID,
                                 i + 1, m_DisplayType, m_LeaderboardName, m_HistoryIndex);
        ++m_NumActiveItems;
    }
}

// ---- items

OrvexEngine::Ref<OrvexEngine::GameObject> cLeaderboardDisplay::GetItemParent()
{
    // Besides returning the row container, this refreshes the cached transform, and several
    // callers use it only for that. Without a separate container the rows go under this object
    // itself.
    if (!m_AddItemsToObject)
    {
        m_AddItemsToObjectTransform = get_transform();
        return get_gameObject();
    }
    m_AddItemsToObjectTransform = m_AddItemsToObject->get_transform();
    return m_AddItemsToObject;
}

void cLeaderboardDisplay::SetRectTransform()
{
    OrvexEngine::Ref<OrvexEngine::GameObject> parent = GetItemParent();
    // Overwrites an assigned m_RectTransform with the container's own. If the container has none,
    // the error is logged and PositionLeaderboardItems leaves the layout alone.
    m_RectTransform = parent->GetComponent<OrvexEngine::RectTransform>();
    if (!m_RectTransform)
        OrvexEngine::Debug::LogError(
            Managed::StringNew(("Can not find Rect Transform on " + LeaderboardObjectName(parent.Get())).c_str()));
}

void cLeaderboardDisplay::SetScrollRect()
{
    if (!m_ScrollRect)
        m_ScrollRect = GetComponentInChildren<OrvexEngine::UI::ScrollRect>();
}

void cLeaderboardDisplay::AddNewAvatarItem()
{
    if (!m_ItemTemplate)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew("Item Template is null. You must have an avatar item template"));
        return;
    }
    OrvexEngine::Ref<OrvexEngine::Object> copy =
        OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(m_ItemTemplate));
    OrvexEngine::Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    // The name uses the pool size before the row is added, so it matches the row's index: the
    // first copy is leaderboard_item_0.
    made->set_name(Managed::StringNew(("leaderboard_item_" + std::to_string(PoolSize())).c_str()));
    // The cached transform is used only when a container is set, so GetItemParent must have run by
    // then, as Awake makes sure for the first rows.
    OrvexEngine::Ref<OrvexEngine::Transform> parent =
        m_AddItemsToObject ? m_AddItemsToObjectTransform : OrvexEngine::Ref<OrvexEngine::Transform>(get_transform());
    made->get_transform()->SetParent(parent, false);
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = made->GetComponent<OrvexEngine::RectTransform>();
    if (!rect) // the template must be a UI object
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    const OrvexEngine::Vector3 zero{0.0f, 0.0f, 0.0f};
    rect->set_localScale(OrvexEngine::Vector3{1.0f, 1.0f, 1.0f});
    rect->set_position(zero);
    // The local position is written last and decides the result: the row starts at the container's
    // origin until a layout step moves it.
    rect->set_localPosition(zero);
    OrvexEngine::Ref<cAvatarDisplay> display = made->GetComponent<cAvatarDisplay>();
    if (!display)
        return; // stays a visible child outside the pool
    cAvatarDisplay* added = display.Get();
    // The list takes the address of the element to store, hence the separate pointer variable. The
    // new row stays hidden until a fill shows it.
    Managed::ListAdd(m_LeaderboardItems, &added);
    added->SetVisible(false);
}

void cLeaderboardDisplay::GrowPool(int count)
{
    // A template without a row display makes copies outside the pool: growing would never reach
    // the count and would make copies without end.
    if (!m_ItemTemplate || !m_ItemTemplate->GetComponent<cAvatarDisplay>())
        return;
    // The pool only grows. With 10 rows and a count of 13, items 10 to 12 are added; a later count
    // of 4 keeps all 13, and ResetRowsForFill hides the surplus.
    while (PoolSize() < count)
    {
        const int before = PoolSize();
        AddNewAvatarItem();
        // An unchanged size means the last copy did not join the pool, so another try would not
        // end the loop either.
        if (PoolSize() == before)
            break;
    }
}

void cLeaderboardDisplay::ResetLeaderboardItems()
{
    // Hides all rows, unlike ResetRowsForFill, because no fill follows directly: it serves waiting
    // requests and the cases without a manager.
    for (int i = 0; i < PoolSize(); ++i)
    {
        cAvatarDisplay* item = PoolItem(i);
        item->ResetToDefault();
        item->SetVisible(false);
    }
}

void cLeaderboardDisplay::ResetRowsForFill(int shown)
{
    // The rows about to be filled are reset in place: hiding and showing them again in the same
    // call would only disable and enable every component of every row.
    for (int i = 0; i < PoolSize(); ++i)
    {
        cAvatarDisplay* item = PoolItem(i);
        item->ResetToDefault();
        // With 10 pooled rows and 4 to show, rows 0 to 3 keep their visibility and rows 4 to 9 are
        // hidden. The fill then makes the first four visible.
        if (i >= shown)
            item->SetVisible(false);
    }
}

void cLeaderboardDisplay::PositionLeaderboardItems()
{
    if (m_UseAutoLayout)
        return;
    // The cached transform is run-time state and can be missing even when m_RectTransform was
    // assigned. Either gap renews both, so they belong to the same container.
    if (!m_AddItemsToObjectTransform || !m_RectTransform)
    {
        GetItemParent();
        SetRectTransform();
    }
    if (!m_RectTransform)
        return;
    OrvexEngine::Transform& parent = *m_AddItemsToObjectTransform;
    // Each child takes a place in sibling order, hidden ones included, while the container's size
    // counts only the active rows.
    const int32_t children = parent.get_childCount();
    const OrvexEngine::Vector2 size = m_RectTransform->get_sizeDelta();
    const OrvexEngine::Vector3 unit{1.0f, 1.0f, 1.0f};
    const float rows = static_cast<float>(m_NumActiveItems);
    if (m_ScrollType == eLeaderboardScrollType::SCROLL_HORIZONTAL)
    {
        // With a first position of 20, a width of 100 and 5 active rows, the container becomes 520
        // wide and the children stand at 0, 100, 200 and so on. The height is kept.
        m_RectTransform->set_sizeDelta(OrvexEngine::Vector2(m_FirstItemPos + m_ItemWidth * rows, size.y));
        float x = 0.0f;
        for (int32_t i = 0; i < children; ++i, x += m_ItemWidth)
        {
            OrvexEngine::Ref<OrvexEngine::Transform> child = parent.GetChild(i);
            child->set_localPosition(OrvexEngine::Vector3{x, 0.0f, 0.0f});
            child->set_localScale(unit);
        }
        return;
    }
    // The first position counts twice, as a margin at both ends: 10, with a height of 50 and 4
    // active rows, gives 220. The width is kept.
    m_RectTransform->set_sizeDelta(OrvexEngine::Vector2(size.x, 2.0f * m_FirstItemPos + m_ItemHeight * rows));
    const float stretch = std::fabs(m_RectTransform->get_anchorMax().y - m_RectTransform->get_anchorMin().y);
    // The start depends on how far the container's anchors span vertically. With a first position
    // of 10 and a height of 50, a full span of 1 starts at 10 and goes on to -40 and -90; a span
    // of 0 starts half a row lower, at -15, then -65.
    float y = m_FirstItemPos - 0.5f * m_ItemHeight * (1.0f - stretch);
    for (int32_t i = 0; i < children; ++i, y -= m_ItemHeight)
    {
        OrvexEngine::Ref<OrvexEngine::Transform> child = parent.GetChild(i);
        child->set_localPosition(OrvexEngine::Vector3{0.0f, y, 0.0f});
        child->set_localScale(unit);
    }
}

// ---- prompts and indicator

void cLeaderboardDisplay::ShowRefreshDisplay(bool show)
{
    if (m_RefreshingDisplay)
        m_RefreshingDisplay->SetActive(show);
}

void cLeaderboardDisplay::ShowFacebookLoginIncentive(bool show)
{
    ShowLoginIncentive(m_FacebookLoginIncentiveDisplay, m_FacebookLoginIncentivePosition, SOCIAL_FACEBOOK, show);
}

void cLeaderboardDisplay::ShowGameCenterLoginIncentive(bool show)
{
    ShowLoginIncentive(m_GameCenterLoginIncentiveDisplay, m_GameCenterLoginIncentivePosition, SOCIAL_NATIVE, show);
}

void cLeaderboardDisplay::ShowLoginIncentive(const OrvexEngine::Ref<OrvexEngine::GameObject>& prompt, int position,
                                             eSocialType socialType, bool show)
{
    if (!prompt)
        return;
    if (!show)
    {
        prompt->SetActive(false);
        return;
    }
    // A connected service leaves the prompt as it is; hiding takes a call with show set to false.
    // A missing manager counts as not connected, so the prompt appears.
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (manager != nullptr && manager->GetIsConnectedToSocialService(socialType))
        return;
    prompt->SetActive(true);
    OrvexEngine::Ref<OrvexEngine::Transform> self = prompt->get_transform();
    if (position == 0)
    {
        self->SetAsFirstSibling();
        return;
    }
    if (!m_AddItemsToObjectTransform)
        GetItemParent();
    OrvexEngine::Transform& parent = *m_AddItemsToObjectTransform;
    const int32_t children = parent.get_childCount();
    // The position counts active children only, so hidden pool rows do not push the prompt away.
    // With position 3 and active children at indices 0, 1 and 2, the third is at index 2 and the
    // prompt moves to index 3. The prompt is active by now and is counted too if it already sits
    // in the container.
    int counted = 0;
    for (int32_t j = 0; j < children; ++j)
    {
        if (!LeaderboardIsActiveSelf(parent.GetChild(j)))
            continue;
        if (++counted == position)
        {
            self->SetSiblingIndex(j + 1);
            return;
        }
    }
    // Reached when fewer children are active than the position asks for, or when the position is
    // negative.
    self->SetAsLastSibling();
}

void cLeaderboardDisplay::AfterRefresh()
{
    // The count is tested before it is raised, so only the first refresh since it was last zeroed
    // invokes the event. OnEnable and OnDisable zero it.
    if (m_RefreshCount++ == 0 && m_AfterRefresh != nullptr)
        m_AfterRefresh->Invoke();
}

int cLeaderboardDisplay::GetNumberOfActiveChildren()
{
    if (!m_AddItemsToObjectTransform)
        GetItemParent();
    // Counts whatever is active under the container, a login prompt included, so the result can
    // differ from m_NumActiveItems.
    OrvexEngine::Transform& parent = *m_AddItemsToObjectTransform;
    int active = 0;
    for (int32_t j = 0; j < parent.get_childCount(); ++j)
        active += LeaderboardIsActiveSelf(parent.GetChild(j)) ? 1 : 0;
    return active;
}

// ---- the global variant

cLeaderboardDisplay_GlobalNative::cLeaderboardDisplay_GlobalNative()
    : m_GetMyHighscoreFromLeaderboardName(Managed::StringNew("Main"))
{
}

void cLeaderboardDisplay_GlobalNative::RequestRefreshOverride(bool force)
{
    // Unlike the base version, this asks Game Center on each request whatever
    // m_UpdateFromDatabaseOnRefresh says, and it requests no Facebook data.
    QueueRefresh(force);
    if (cGameCenterManager* gameCenter = cGameCenterManager::GetInstance())
        gameCenter->GetLeaderboardScoreWithName(m_LeaderboardName);
}

void cLeaderboardDisplay_GlobalNative::RefreshLeaderboardOverride()
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (manager == nullptr)
    {
        ResetLeaderboardItems();
        return;
    }
    // At least one row is asked for, so my own row appears even when there are no global players.
    // No sort is requested here: rows follow the order in which the manager hands the players out.
    const int needed = std::max(1, manager->GetNumberOfGlobalNativeSocialPlayers(m_bNeedToAddMeAtEnd));
    GrowPool(needed);
    ResetRowsForFill(needed);
    PopulateLeaderboard(needed);
    PositionLeaderboardItems();
    ShowGameCenterLoginIncentive(true);
    AfterRefresh();
}

void cLeaderboardDisplay_GlobalNative::PopulateLeaderboardOverride(int numDisplayItemsNeeded)
{
    m_NumActiveItems = 0;
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (manager == nullptr)
        return;
    for (int i = 0; i < PoolSize() && i < numDisplayItemsNeeded; ++i)
    {
        cAvatarDisplay* item = PoolItem(i);
        // A count of one covers both a single player and the minimum set by the caller. In either
        // case the row shows me with rank 1 and the score of m_GetMyHighscoreFromLeaderboardName.
        if (numDisplayItemsNeeded == 1)
        {
            // Only my row: not counted among the active rows.
            item->SetVisible(true);
            item->ChangeSocialPlayer(manager->m_Me, SOCIAL_SELF, 1, m_DisplayType, m_GetMyHighscoreFromLeaderboardName, 0);
            continue;
        }
        cSocialPlayer* player = manager->GetPlayerAtIndexForGlobalNativeService(i);
        // A gap hides its row but does not end the loop, so later players keep the row that
        // matches their index.
        if (player == nullptr)
        {
            item->SetVisible(false);
            continue;
        }
        int rank = player->GetRank(m_LeaderboardName, 0);
        // My score comes from a different leaderboard than the one shown. It is stored under the
        // shown name before ChangeSocialPlayer runs, so the row can be filled like the others, and
        // my rank is taken from the manager in place of GetRank. An empty source name skips only
        // the score.
        if (player == manager->m_Me)
        {
            if (!Managed::IsNullOrEmpty(m_GetMyHighscoreFromLeaderboardName))
                player->SetScoreFromExternalSource(player->GetHighscore(m_GetMyHighscoreFromLeaderboardName),
                                                   m_LeaderboardName, 0, -1, -1, true, false);
            rank = manager->m_MyGlobalNativeRank;
        }
        item->SetVisible(true);
        item->ChangeSocialPlayer(player, SOCIAL_NATIVE, rank, m_DisplayType, m_LeaderboardName, 0);
        ++m_NumActiveItems;
    }
}

// ---- registration

void cLeaderboardDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using D = cLeaderboardDisplay;
    // The results are dropped: these calls look up the enum and row types ahead of the fields that
    // use them.
    ClassOf<eLeaderboardScrollType>();
    ClassOf<eLeaderboardDisplayType>();
    ClassOf<cAvatarDisplay>();
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    // The three virtual names are bound to the Slot bodies. Binding them to the wrappers of the
    // same name would make each dispatch call itself again.
    ClassRecord* record =
        ClassBuilder<D>(kGameAssemblyFileName, "QVSocial", "cLeaderboardDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_ScrollType", &D::m_ScrollType)
            .Field("m_RefreshOnEnable", &D::m_RefreshOnEnable)
            .Field("m_UpdateFromDatabaseOnRefresh", &D::m_UpdateFromDatabaseOnRefresh)
            .Field("m_LeaderboardItems", &D::m_LeaderboardItems, state)
            .Field("m_AddItemsToObject", &D::m_AddItemsToObject)
            .Field("m_AddItemsToObjectTransform", &D::m_AddItemsToObjectTransform, state)
            .Field("m_RectTransform", &D::m_RectTransform)
            .Field("m_ScrollRect", &D::m_ScrollRect)
            .Field("m_ItemTemplate", &D::m_ItemTemplate)
            .Field("m_UseAutoLayout", &D::m_UseAutoLayout)
            .Field("m_ItemHeight", &D::m_ItemHeight)
            .Field("m_ItemWidth", &D::m_ItemWidth)
            .Field("m_FirstItemPos", &D::m_FirstItemPos)
            .Field("m_InitialPoolSize", &D::m_InitialPoolSize)
            .Field("m_DisplayType", &D::m_DisplayType)
            .Field("m_LeaderboardName", &D::m_LeaderboardName)
            .Field("m_HistoryIndex", &D::m_HistoryIndex)
            .Field("m_SocialTypes", &D::m_SocialTypes)
            .Field("m_NumActiveItems", &D::m_NumActiveItems, state)
            .Field("m_RefreshingDisplay", &D::m_RefreshingDisplay)
            .Field("m_RefreshQueued", &D::m_RefreshQueued, state)
            .Field("m_TimeBetweenInitialRefreshRequests", &D::m_TimeBetweenInitialRefreshRequests)
            .Field("m_InitalRefreshRequestTimer", &D::m_InitalRefreshRequestTimer, state)
            .Field("m_FacebookLoginIncentiveDisplay", &D::m_FacebookLoginIncentiveDisplay)
            .Field("m_FacebookLoginIncentivePosition", &D::m_FacebookLoginIncentivePosition)
            .Field("m_GameCenterLoginIncentiveDisplay", &D::m_GameCenterLoginIncentiveDisplay)
            .Field("m_GameCenterLoginIncentivePosition", &D::m_GameCenterLoginIncentivePosition)
            .Field("m_RefreshCount", &D::m_RefreshCount, state)
            .Field("m_FBLoggedIn", &D::m_FBLoggedIn, state)
            .Field("m_BeforeEnable", &D::m_BeforeEnable)
            .Field("m_AfterRefresh", &D::m_AfterRefresh)
            .Field("m_bBeforeEnableInvoke", &D::m_bBeforeEnableInvoke, state)
            .Method<&D::Awake>("Awake", kMethodPrivate)
            .Method<&D::OnEnable>("OnEnable", kMethodPrivate)
            .Method<&D::Update>("Update", kMethodPrivate)
            .Method<&D::OnDisable>("OnDisable", kMethodPrivate)
            .Method<&D::RequestRefreshSlot>("RequestRefresh", kMethodPublic | kMethodVirtual)
            .Method<&D::RefreshLeaderboardSlot>("RefreshLeaderboard", kMethodPublic | kMethodVirtual)
            .Method<&D::PopulateLeaderboardSlot>("PopulateLeaderboard", kMethodPublic | kMethodVirtual)
            .Method<&D::GetSocialTypes>("GetSocialTypes")
            .Method<&D::SetHistoryIndex>("SetHistoryIndex")
            .Method<&D::IsScrollBox>("IsScrollBox")
            .Method<&D::GetItemParent>("GetItemParent")
            .Method<&D::SetRectTransform>("SetRectTransform")
            .Method<&D::SetScrollRect>("SetScrollRect")
            .Method<&D::AddNewAvatarItem>("AddNewAvatarItem")
            .Method<&D::ResetLeaderboardItems>("ResetLeaderboardItems")
            .Method<&D::PositionLeaderboardItems>("PositionLeaderboardItems")
            .Method<&D::ShowRefreshDisplay>("ShowRefreshDisplay")
            .Method<&D::ShowFacebookLoginIncentive>("ShowFacebookLoginIncentive")
            .Method<&D::ShowGameCenterLoginIncentive>("ShowGameCenterLoginIncentive")
            .Method<&D::AfterRefresh>("AfterRefresh")
            .Method<&D::GetNumberOfActiveChildren>("GetNumberOfActiveChildren")
            .Done();
    // Looked up once the class record is built; the wrappers pass these records on each call.
    s_RequestRefreshSlot = OrvexEngine::UI::DeclaredMethod(record, "RequestRefresh");
    s_RefreshLeaderboardSlot = OrvexEngine::UI::DeclaredMethod(record, "RefreshLeaderboard");
    s_PopulateLeaderboardSlot = OrvexEngine::UI::DeclaredMethod(record, "PopulateLeaderboard");
}

void cLeaderboardDisplay_GlobalNative::RegisterManagedClass()
{
    using namespace Managed;
    using G = cLeaderboardDisplay_GlobalNative;
    // The base class is named as parent, and the three method names repeat its virtual ones. That
    // is how the wrappers reach these bodies; under another name the base version would keep
    // running.
    ClassBuilder<G>(kGameAssemblyFileName, "QVSocial", "cLeaderboardDisplay_GlobalNative", ClassOf<cLeaderboardDisplay>())
        .Field("m_bNeedToAddMeAtEnd", &G::m_bNeedToAddMeAtEnd, kFieldPrivate | kFieldNotSerialized)
        .Field("m_GetMyHighscoreFromLeaderboardName", &G::m_GetMyHighscoreFromLeaderboardName)
        .Method<&G::RequestRefreshOverride>("RequestRefresh", kMethodPublic | kMethodVirtual)
        .Method<&G::RefreshLeaderboardOverride>("RefreshLeaderboard", kMethodPublic | kMethodVirtual)
        .Method<&G::PopulateLeaderboardOverride>("PopulateLeaderboard", kMethodPublic | kMethodVirtual)
        .Done();
}
