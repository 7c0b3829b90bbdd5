#pragma once
// The pool of temporary render textures: a request takes a free pooled texture of exactly the
// requested description, else makes a new one; a returned texture keeps its surfaces until it has
// not been asked for again for a number of collections (one per frame). One per process, made at
// engine start-up, reached through GetTempBufferPool.

#include <cstdint>

class RenderTexture;

// Request flags of GetTempBuffer.
enum TempBufferFlags : uint32_t
{
    kTempBufferCubeMap = 1,
    kTempBufferContentsDiscardable = 2,
    kTempBufferDepthCreateHint = 4,
};

class TempBufferPool
{
public:
    TempBufferPool();
    // Empties the containers without destroying textures (see DestroyAll).
    ~TempBufferPool();
    TempBufferPool(const TempBufferPool&) = delete;
    TempBufferPool& operator=(const TempBufferPool&) = delete;

    // A texture of the description, or null for an impossible request (no message). A width or
    // height of 0 or less takes the current camera's side (-n: divided by n).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                 int readWrite, int antiAliasing);
    // Returns a texture handed out by GetTempBuffer (null does nothing; anything else is logged).
    void ReleaseTempBuffer(RenderTexture* texture);
    // One collection: free textures older than maxAge collections are destroyed.
    void GarbageCollect(int maxAge);
    // Destroys every texture the pool knows, taken or free (engine shutdown).
    void DestroyAll();

    int GetFreeCount() const;
    int GetTakenCount() const;
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrameCounter() const { return m_FrameCounter; }

private:
    struct Containers;
    Containers* m_Containers;
    int m_CreatedCount = 0;
    int m_FrameCounter = 0;
};

// The instance (made on first use).
TempBufferPool& GetTempBufferPool();
// The start-up, per-frame, after-level and clean-up entries the player installs.
void CreateTempBufferPool();
void CollectTemporaryRenderTextures(int maxAge);
void CollectAllTemporaryRenderTextures();
void FlushTempBufferPool();
// Deletes the instance (its containers emptied, no texture destroyed); the next use makes a new one.
void DeleteTempBufferPool();
