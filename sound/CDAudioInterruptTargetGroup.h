#pragma once
// CDAudioInterruptTargetGroup: passes mute and enable on to a list of audio
// objects (sound sources, long-audio sources, engines), so that one switch
// silences them all. A member joins with the group's current state. Members
// are retained. Main thread only.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDConfig.h"

class CDAudioInterruptTargetGroup : public core::Object, public CDAudioInterruptProtocol {
public:
    static core::Ref<CDAudioInterruptTargetGroup> group();
    bool init();

    // `target` must be a core::Object as well (it is retained).
    void addAudioInterruptTarget(CDAudioInterruptProtocol* target);
    // Removes that very object.
    void removeAudioInterruptTarget(CDAudioInterruptProtocol* target);
    size_t count() const { return children_.size(); }

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

protected:
    CDAudioInterruptTargetGroup() = default;

private:
    struct Member {
        core::Ref<core::Object> owner;
        CDAudioInterruptProtocol* target;
    };
    bool mute_ = false;
    bool enabled_ = false;
    std::vector<Member> children_;
};
