#include "Runtime/CameraRendering/GUILayer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/GUIElement.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/MemoryPool.h"

#include <algorithm>
#include <limits>
#include <new>

ORVEX_IMPLEMENT_OBJECT_CLASS(GUILayer)

namespace
{
const bool s_GUILayerProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{GUILayer::kClassID, &GUILayer::RegisterClass,
                                                     &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass});
    return true;
}();

// Room for a set node of a 32-bit key on any standard library.
constexpr int kRegistryNodeSize = 64;
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

GUIElementRegistry* s_Registry = nullptr;

GUIElement* ResolveElement(int32_t instanceID)
{
    return DereferenceAs<GUIElement>(instanceID);
}

uint32_t LayerBit(const GUIElement& element)
{
    const GameObject* gameObject = element.GetGameObjectPtr();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    return layer < 32 ? 1u << layer : 0u;
}

float LocalZ(GUIElement& element)
{
    return element.GetTransform().GetLocalPosition().z;
}

Camera* CameraOf(const GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    Camera* camera = gameObject->QueryComponent<Camera>();
    return camera != nullptr && camera->GetClassID() == Camera::kClassID ? camera : nullptr;
}
} // namespace

template <typename T> T* GUIElementPoolAllocator<T>::allocate(size_t count)
{
    if (count == 1 && sizeof(T) <= size_t(kRegistryNodeSize) && m_Pool != nullptr)
        if (void* block = m_Pool->Allocate(sizeof(T)))
            return static_cast<T*>(block);
    return static_cast<T*>(::operator new(count * sizeof(T)));
}

template <typename T> void GUIElementPoolAllocator<T>::deallocate(T* block, size_t count)
{
    if (count == 1 && sizeof(T) <= size_t(kRegistryNodeSize) && m_Pool != nullptr)
        m_Pool->Deallocate(block);
    else
        ::operator delete(block);
}

GUIElementRegistry::GUIElementRegistry()
    : m_Pool(std::make_unique<MemoryPool>(false, "GUIElementRegistry", kRegistryNodeSize, 4096, kMemDefault)),
      m_Elements(std::less<int32_t>(), GUIElementPoolAllocator<int32_t>(m_Pool.get()))
{
}

GUIElementRegistry::~GUIElementRegistry()
{
    m_Elements.clear();
}

void GUIElementRegistry::ApplyPendingChanges()
{
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return s_Registry;
}

GUILayer::GUILayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() = default;

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
}

std::vector<GUIElement*> GUILayer::PrepareElementsToDraw(Rectf& cameraRect)
{
    std::vector<GUIElement*> elements;
    if (s_Registry == nullptr)
        return elements;
    s_Registry->ApplyPendingChanges();
    if (s_Registry->GetElements().empty())
        return elements;
    elements.reserve(s_Registry->GetElements().size());
    for (int32_t id : s_Registry->GetElements())
        if (GUIElement* element = ResolveElement(id))
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
    {
        elements.clear();
        return elements;
    }
    const uint32_t cullingMask = camera->GetCullingMask();
    cameraRect = camera->ComputePixelRect();
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [cullingMask](GUIElement* e) { return (LayerBit(*e) & cullingMask) == 0; }),
                   elements.end());
    return elements;
}

void GUILayer::RenderGUILayer()
{
    Rectf cameraRect;
    for (GUIElement* element : PrepareElementsToDraw(cameraRect))
        element->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || s_Registry == nullptr)
        return nullptr;
    const Rectf cameraRect = camera->ComputePixelRect();
    const float vx = (screenPosition.x - cameraRect.x) / cameraRect.width;
    const float vy = (screenPosition.y - cameraRect.y) / cameraRect.height;
    if (!(vx >= 0.0f && vx < 1.0f && vy >= 0.0f && vy < 1.0f))
        return nullptr;
    const Rectf window = GetRenderManager().GetWindowRect();
    const Vector2f point(vx * window.width, vy * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t id : s_Registry->GetElements())
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || (LayerBit(*element) & mask) == 0)
            continue;
        if (!element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}
