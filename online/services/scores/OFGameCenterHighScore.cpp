/*
 * Sends one batch of scores and passes on the outcome. submit() stores the three delegates, marks
 * the online side pending and posts through the service, which answers into onlineSuccess() or
 * onlineFailure(); both end in testCompletion(), which picks the delegate to call. Silence and
 * message have to be set before submit(), since it reads them there.
 */
#include "online/services/scores/OFGameCenterHighScore.h"

#include "platform/core/Log.h"

core::Ref<OFGameCenterHighScore> OFGameCenterHighScore::withBatch(OFHighScoreService& service,
                                                                  OFHighScoreBatch batch) {
    core::Ref<OFGameCenterHighScore> s(new OFGameCenterHighScore);
    s->m_service = core::keepAlive(&service);
    s->m_scores = std::move(batch);
    return s;
}

core::Ref<OFRequestHandle> OFGameCenterHighScore::submit(const OFDelegate& success, const OFDelegate& failure,
                                                         const OFDelegate& uploadBlob) {
    m_success = success;
    m_failure = failure;
    m_uploadBlob = uploadBlob;
    if (m_scores.empty()) {
        success.invoke(nullptr);
        if (!m_silently && m_message) m_service->showSubmissionNotice(*m_message);
        return nullptr;
    }
    m_service->noteGameCenterUnavailable();
    m_gameCenterStatus = Status::Idle;
    // Set before the post goes out, because the callbacks drop an answer that finds the status
    // other than Pending.
    m_onlineStatus = Status::Pending;
    return m_service->postBatch(m_scores, m_message.value_or("Submitted High Scores"), m_silently,
                                OFDelegate(this, CORE_SELECTOR(OFGameCenterHighScore, onlineSuccess)),
                                OFDelegate(this, CORE_SELECTOR(OFGameCenterHighScore, onlineFailure)));
}

void OFGameCenterHighScore::onlineSuccess(core::Object* answer, core::Object*) {
    if (m_onlineStatus != Status::Pending) {
        core::log("High score state is invalid");
        return;
    }
    m_onlineStatus = Status::Succeeded;
    // Runs ahead of testCompletion(), so the upload step is invoked before the caller hears of
    // success.
    m_uploadBlob.invoke(answer);
    testCompletion(answer);
}

void OFGameCenterHighScore::onlineFailure(core::Object*, core::Object*) {
    if (m_onlineStatus != Status::Pending) {
        core::log("High score state is invalid");
        return;
    }
    m_onlineStatus = Status::Failed;
    testCompletion(nullptr);
}

void OFGameCenterHighScore::testCompletion(core::Object* answer) {
    // Idle counts as neither pending nor failed, so with the game centre idle the online status
    // alone settles the result.
    if (m_onlineStatus == Status::Pending || m_gameCenterStatus == Status::Pending) return;
    if (m_onlineStatus == Status::Failed || m_gameCenterStatus == Status::Failed)
        m_failure.invoke(nullptr);
    else
        m_success.invoke(answer);
}
