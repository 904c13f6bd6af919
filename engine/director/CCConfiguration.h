#pragma once
// What the device's OpenGL ES implementation can do, and the bundle the
// engine loads its resources from. A singleton made on first use.
//
// The GL facts (limits, extensions) are read from the context current when
// the configuration is made; made without one (code that only wants the
// bundle), they are read at the first GL query made with a context current.
// Threads: any; the GL facts are read once, under a lock.
#include <atomic>
#include <mutex>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CCConfiguration : public core::Object {
public:
    static CCConfiguration* sharedConfiguration();

    // Asserts "Attempted to allocate a second instance of a singleton." while
    // the shared configuration exists.
    bool init();

    // Whether the extensions string, split at single spaces, has a piece
    // equal to `name`. A name that is only a prefix of an advertised
    // extension does not match, nor does an empty name.
    bool checkForGLExtension(const std::string& name);

    int maxTextureSize();
    int maxModelviewStackDepth();
    bool supportsPVRTC();
    bool supportsNPOT();
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();

    // The bundle resources load from: the main bundle unless set. Held
    // without owning it; once a bundle that was set is gone (or after
    // setting null), the main bundle again.
    core::Ref<core::Bundle> loadingBundle() const;
    void setLoadingBundle(core::Bundle* bundle);

    // Replaces the texture size limit (tests that mimic a device's 1024).
    void setMaxTextureSize(int size);

protected:
    CCConfiguration() = default;
    ~CCConfiguration() override;

private:
    // Reads the GL facts once a context is current; true when they are read.
    bool loadGLFacts();
    // This configuration after trying loadGLFacts().
    CCConfiguration& withGLFacts();

    core::Weak<core::Bundle> loadingBundle_;
    int maxTextureSize_ = 0;
    int maxModelviewStackDepth_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;

    std::mutex glMutex_;
    std::atomic<bool> glLoaded_{false};
    int maxTextureSizeOverride_ = 0;
};
