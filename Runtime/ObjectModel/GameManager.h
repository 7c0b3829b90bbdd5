#pragma once
// The bases of the engine-wide singletons. Global managers are loaded once from the managers file;
// level managers come with every scene. Each manager class has a fixed slot in the manager table
// (ManagerContext.h); a destroyed manager clears its own slot.

#include "Runtime/ObjectModel/Object.h"

class GameManager : public Object
{
    ORVEX_OBJECT_CLASS(GameManager, Object, 9, true)
public:
    GameManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GameManager() override;

    // Leaves the manager table before destruction.
    void PrepareForDestroy() override;
    // Only the network managers (table indices 13 and 14) give these a body.
    virtual void NetworkOnApplicationQuit();
    virtual void NetworkUpdate();

    // Sets to null every table entry that points at the manager.
    static void ClearManagerSlot(Object* manager);
};

class GlobalGameManager : public GameManager
{
    ORVEX_OBJECT_CLASS(GlobalGameManager, GameManager, 6, true)
public:
    GlobalGameManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GlobalGameManager() override;

    // The class name of the object.
    const char* GetName() const override;
    ORVEX_DECLARE_TRANSFER
};

class LevelGameManager : public GameManager
{
    ORVEX_OBJECT_CLASS(LevelGameManager, GameManager, 3, true)
public:
    LevelGameManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LevelGameManager() override;

    // The class name of the object.
    const char* GetName() const override;
    // Whether the manager holds scene data (true here; scene and nav-mesh settings answer for theirs).
    virtual bool HasSceneData() const;
    ORVEX_DECLARE_TRANSFER
};
