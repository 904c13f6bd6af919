#pragma once
// The submission object every batch of scores leaves through. It can run a
// game-centre submission beside the online post and report once both have
// ended; on this system the game centre does not exist, so its side stays
// idle (the service logs it once) and the object runs the online post alone:
// on success it runs the blob-upload step with the answer, then reports
// success with it; on failure it reports failure (nil) once and runs no
// upload step. An empty batch reports success at once and sends nothing;
// unless silent, its message (when it has one) shows as the submission
// notice (category 4, type 4).
//
// Kept alive by the callbacks that target it until the post has answered.
// Main thread.
#include <optional>
#include <string>

#include "online/services/scores/OFHighScoreService.h"

class OFGameCenterHighScore : public core::Object, public OFCallbackable {
public:
    enum class Status { Idle, Pending, Succeeded, Failed };

    static core::Ref<OFGameCenterHighScore> withBatch(OFHighScoreService& service, OFHighScoreBatch batch);
    void setSilently(bool silently) { m_silently = silently; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }

    core::Ref<OFRequestHandle> submit(const OFDelegate& success, const OFDelegate& failure,
                                      const OFDelegate& uploadBlob);

    Status onlineStatus() const { return m_onlineStatus; }
    Status gameCenterStatus() const { return m_gameCenterStatus; }
    bool canReceiveCallbacksNow() override { return true; }

private:
    OFGameCenterHighScore() = default;
    void onlineSuccess(core::Object* answer, core::Object*);
    void onlineFailure(core::Object*, core::Object*);
    void testCompletion(core::Object* answer);

    core::Ref<OFHighScoreService> m_service;
    OFHighScoreBatch m_scores;
    bool m_silently = false;
    std::optional<std::string> m_message;
    OFDelegate m_success;
    OFDelegate m_failure;
    OFDelegate m_uploadBlob;
    Status m_onlineStatus = Status::Idle;
    Status m_gameCenterStatus = Status::Idle;
};
