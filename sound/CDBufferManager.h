#pragma once
// CDBufferManager: maps effect file paths (exactly as the caller wrote them)
// to buffer ids of the sound engine, loading on first use, and recycles the
// ids of unloaded files last in, first out. Failed loads are not remembered:
// the next request for the path tries again, and the id goes back on the
// free list. The engine link is weak. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CDSoundEngine;

class CDBufferManager : public core::Object {
public:
    static core::Ref<CDBufferManager> managerWithEngine(CDSoundEngine* theSoundEngine);
    bool initWithEngine(CDSoundEngine* theSoundEngine);

    // The file's buffer id, loading it when `create` is set; -1 for none.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id.
    void releaseBufferForFile(const std::string& filePath);

    // Free ids, the last one reused first.
    const std::vector<int>& freedBuffers() const { return freedBuffers_; }
    int nextBufferId() const { return nextBufferId_; }

protected:
    CDBufferManager() = default;

private:
    std::unordered_map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    core::Weak<CDSoundEngine> soundEngine_;
    int nextBufferId_ = 0;
};
