#include "online/services/community/OFAbuseReporter.h"

#include "online/client/net/OFPathSegment.h"

core::Ref<OFRequestHandle> OFAbuseReportService::flag(const std::string& userId, AbuseType type,
                                                      const std::string& flaggableId,
                                                      const std::string& flaggableType,
                                                      const OFDelegate& success, const OFDelegate& failure) {
    if (userId.empty()) return failAtOnce(failure);
    OFRequestParams p;
    p.openScope("abuse_flag").text("abuse_type", type == Forum ? "forum" : "chat");
    if (!flaggableId.empty() && !flaggableType.empty())
        p.text("flaggable_id", flaggableId).text("flaggable_type", flaggableType);
    p.closeScope();
    return send("POST", "users/" + OFPathSegment(userId) + "/abuse_flags.xml", &p, success, failure, 0);
}

void OFAbuseReporter::reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                        OFLoadingIndicator* controller) {
    start(service, userId, OFAbuseReportService::Chat, "", "", controller);
}

void OFAbuseReporter::reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                        const std::string& forumThreadId, OFLoadingIndicator* controller) {
    start(service, userId, OFAbuseReportService::Forum, forumThreadId, "Discussion", controller);
}

void OFAbuseReporter::reportAbuseInPost(OFAbuseReportService& service, const std::string& userId,
                                        const std::string& forumPostId, OFLoadingIndicator* controller) {
    start(service, userId, OFAbuseReportService::Forum, forumPostId, "Post", controller);
}

void OFAbuseReporter::start(OFAbuseReportService& service, const std::string& userId,
                            OFAbuseReportService::AbuseType type, const std::string& flaggableId,
                            const std::string& flaggableType, OFLoadingIndicator* controller) {
    core::Ref<OFAbuseReporter> reporter(new OFAbuseReporter);
    reporter->m_service = core::keepAlive(&service);
    reporter->m_userId = userId;
    reporter->m_type = type;
    reporter->m_flaggableId = flaggableId;
    reporter->m_flaggableType = flaggableType;
    reporter->m_controller = controller;
    reporter->m_self = reporter;
    reporter->report();
}

void OFAbuseReporter::report() {
    if (m_userId.empty() || !m_controller) {
        finish();
        return;
    }
    const auto self = core::keepAlive(this);
    m_service->context().showActionSheet(kTitle, "Cancel", "Yes, Report",
                                         [self](int index) { self->onSheetDismissed(index); });
}

void OFAbuseReporter::onSheetDismissed(int buttonIndex) {
    if (buttonIndex != 0) {
        finish();
        return;
    }
    m_reported = true;
    m_controller->showLoadingScreen();
    const OFDelegate ended(this, CORE_SELECTOR(OFAbuseReporter, onEnded));
    if (!m_service->flag(m_userId, m_type, m_flaggableId, m_flaggableType, ended, ended)) finish();
}

void OFAbuseReporter::onEnded(core::Object*, core::Object*) {
    finish();
}

void OFAbuseReporter::finish() {
    if (m_reported && m_controller) m_controller->hideLoadingScreen();
    m_controller = nullptr;
    const core::Ref<OFAbuseReporter> last = std::move(m_self);  // may be the last reference
}
