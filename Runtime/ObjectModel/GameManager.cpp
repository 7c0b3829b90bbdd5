#include "Runtime/ObjectModel/GameManager.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(GameManager)
ORVEX_IMPLEMENT_OBJECT_CLASS(GlobalGameManager)
ORVEX_IMPLEMENT_OBJECT_CLASS(LevelGameManager)

GameManager::GameManager(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
GameManager::~GameManager() = default;

void GameManager::PrepareForDestroy() { ClearManagerSlot(this); }
void GameManager::NetworkOnApplicationQuit() {}
void GameManager::NetworkUpdate() {}

void GameManager::ClearManagerSlot(Object* manager)
{
    ManagerTable& table = GetManagerTable();
    for (Object*& slot : table.managers)
        if (slot == manager)
            slot = nullptr;
}

GlobalGameManager::GlobalGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
GlobalGameManager::~GlobalGameManager() = default;
const char* GlobalGameManager::GetName() const { return GetClassName(); }

template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(GlobalGameManager)

LevelGameManager::LevelGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
LevelGameManager::~LevelGameManager() = default;
const char* LevelGameManager::GetName() const { return GetClassName(); }
bool LevelGameManager::HasSceneData() const { return true; }

template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(LevelGameManager)
