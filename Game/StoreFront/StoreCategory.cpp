#include "Game/StoreFront/StoreCategory.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace
{
const Managed::MethodRecord* s_StoreCategoryMakeStoreItemSlot = nullptr;
}

std::string cStoreCategory::Name() const
{
    return KestroKit::Internal::ToUTF8(m_CategoryName);
}

void cStoreCategory::MakeStoreItem(KestroKit::VirtualGood* good)
{
    void* args[] = {good};
    KestroKit::Internal::CallVirtual(this, s_StoreCategoryMakeStoreItemSlot, args);
}

void cStoreCategory::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<cStoreCategory>(kGameAssemblyFileName, "", "cStoreCategory", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_CategoryName", &cStoreCategory::m_CategoryName)
            .Method<&cStoreCategory::GetName>("GetName")
            .Method<&cStoreCategory::MakeStoreItemSlot>("MakeStoreItem", kMethodPublic | kMethodVirtual)
            .Method<&cStoreCategory::PositionStoreItems>("PositionStoreItems")
            .Done();
    s_StoreCategoryMakeStoreItemSlot = KestroKit::Internal::DeclaredMethod(record, "MakeStoreItem");
}
