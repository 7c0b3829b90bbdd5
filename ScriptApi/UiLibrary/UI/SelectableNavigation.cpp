// Selectable: navigation between controls by arrow moves, explicit links or the automatic search
// over the enabled selectables (a linear pass; it runs only on a move).

#include "ScriptApi/UiLibrary/UI/Selectable.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Internal/ListEdits.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
namespace UI
{
using EventSystems::AxisEventData;
using EventSystems::MoveDirection;

namespace
{
// Yields null for a transform that is not a RectTransform; GetPointOnRectEdge and the centre
// lookup in FindSelectable both accept that null.
RectTransform* NavigationRectOf(Ref<Transform> transform)
{
    return static_cast<RectTransform*>(
        Managed::ObjectIsInstance(transform.Get(), Managed::ClassOf<RectTransform>()));
}

// Modes are tested as bit sets, so a mode that carries both axis bits passes for either axis.
bool Allows(Navigation::Mode mode, Navigation::Mode flag)
{
    return (int32_t(mode) & int32_t(flag)) != 0;
}
} // namespace

// Stretches the direction until its longer component is 1, so the point lands on the rectangle's
// border. With a 200 by 100 rect centred on (0, 0), the direction (0.6, 0.8) becomes (0.75, 1) and
// gives (75, 50). The result is in the rect's local space; a null rect gives the local origin.
Vector3 Selectable::GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir)
{
    if (!rect)
        return Vector3::get_zero();
    // A zero direction must skip this division; it then yields the centre of the rect.
    if (dir != Vector2::get_zero())
        dir = dir / Mathf::Max(std::fabs(dir.x), std::fabs(dir.y));
    const Rect r = rect->get_rect();
    const Vector2 point = r.get_center() + Vector2::Scale(r.get_size(), dir * 0.5f);
    return Vector3(point.x, point.y, 0.0f);
}

// Scores each candidate by the cosine of its angle to the direction divided by its distance, so a
// near control and a well aligned one both do well. Looking right, offsets (100, 0) and (50, 50)
// both score 0.01. Returns null when no candidate lies ahead.
Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Ref<Transform> own = get_transform();
    // The direction comes in world space but the edge point is computed in local space, so the
    // rotation is undone here; TransformPoint then takes the point back to world space.
    const Vector3 localDir = Quaternion::Inverse(own->get_rotation()) * dir;
    const Vector3 pos =
        own->TransformPoint(GetPointOnRectEdge(NavigationRectOf(own), Vector2(localDir.x, localDir.y)));
    float maxScore = -std::numeric_limits<float>::infinity();
    Ref<Selectable> best;
    Managed::List<Selectable*>* list = get_allSelectables();
    for (int32_t i = 0; i < list->m_Size; ++i)
    {
        Ref<Selectable> sel = ListItem(list, i);
        if (sel.Get() == this || !sel)
            continue;
        if (!CallIsInteractable(sel.Get()) || sel->m_Navigation.m_Mode == Navigation::Mode::None)
            continue;
        Ref<Transform> selTransform = sel->get_transform();
        RectTransform* selRect = NavigationRectOf(selTransform);
        const Vector3 center =
            selRect != nullptr ? Vector3(selRect->get_rect().get_center()) : Vector3::get_zero();
        const Vector3 v = selTransform->TransformPoint(center) - pos;
        const float dot = Vector3::Dot(dir, v);
        // Drops what lies beside or behind. It also drops an offset of zero length, which would
        // otherwise divide by zero in the score.
        if (dot <= 0.0f)
            continue;
        const float score = dot / v.get_sqrMagnitude();
        // The comparison is strict, so on a tie the selectable earlier in the list stays.
        if (score > maxScore)
        {
            maxScore = score;
            best = sel;
        }
    }
    return best;
}

// An explicit link is returned as it is, even when null, without falling back on the search.
// Otherwise left is the control's own left: with a rotation of 90 degrees about z, the search goes
// down in world space.
Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnLeft;
    if (Allows(m_Navigation.m_Mode, Navigation::Mode::Horizontal))
        return FindSelectable(get_transform()->get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnRight;
    if (Allows(m_Navigation.m_Mode, Navigation::Mode::Horizontal))
        return FindSelectable(get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnUp;
    if (Allows(m_Navigation.m_Mode, Navigation::Mode::Vertical))
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnDown;
    if (Allows(m_Navigation.m_Mode, Navigation::Mode::Vertical))
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
    return nullptr;
}

// Explicit links skip the filters of FindSelectable, so the target can be null or inactive here;
// in both cases the selection stays where it is.
void Selectable::Navigate(AxisEventData* eventData, Ref<Selectable> target)
{
    if (target && CallIsActive(target.Get()))
        eventData->set_selectedObject(target->get_gameObject());
}

void Selectable::OnMove(AxisEventData* eventData)
{
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Right:
        Navigate(eventData, CallFindSelectableOnRight(this));
        break;
    case MoveDirection::Up:
        Navigate(eventData, CallFindSelectableOnUp(this));
        break;
    case MoveDirection::Left:
        Navigate(eventData, CallFindSelectableOnLeft(this));
        break;
    case MoveDirection::Down:
        Navigate(eventData, CallFindSelectableOnDown(this));
        break;
    case MoveDirection::None:
        break;
    }
}
} // namespace UI
} // namespace OrvexEngine
