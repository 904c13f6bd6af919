/*
 * Posts abuse reports about a player, and drives the confirmation and loading indicator around
 * each one. The static entry points differ only in the abuse type and flagged item they pass to
 * start, which fills a reporter and asks through an action sheet. A confirmed answer leads to
 * flag, whose two delegates both come back to onEnded. Every ending passes through finish, if only
 * from the destructor, so finish has to tolerate repeated calls.
 */
#include "online/services/community/OFAbuseReporter.h"

#include "online/client/net/OFPathSegment.h"

core::Ref<OFRequestHandle> OFAbuseReportService::flag(const std::string& userId, AbuseType type,
                                                      const std::string& flaggableId,
                                                      const std::string& flaggableType,
                                                      const OFDelegate& success, const OFDelegate& failure) {
    if (userId.empty()) return failAtOnce(failure);
    OFRequestParams p;
    p.openScope("abuse_flag").text("abuse_type", type == Forum ? "forum" : "chat");
    // A chat report passes both as empty strings, so its scope carries abuse_type alone; an id
    // without its type is left out too.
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
    // For thread "42" the request carries abuse_type forum, flaggable_id 42 and flaggable_type
    // Discussion.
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
    // The indicator interface does not derive from core::Object, so this is a cross-cast. A null
    // controller or a plain indicator fails it and leaves m_screen empty, which makes report()
    // stop before the sheet.
    if (auto* screen = dynamic_cast<core::Object*>(controller)) {
        reporter->m_screen = core::Weak<core::Object>(screen);
        reporter->m_indicator = controller;
    }
    reporter->report();
}

OFAbuseReporter::~OFAbuseReporter() {
    finish();
}

void OFAbuseReporter::report() {
    if (m_userId.empty() || !m_screen.lock()) return;  // nothing holds the reporter: it goes
    // The call-back holds the reporter until the sheet is answered (or dropped).
    m_service->context().showActionSheet(
        kTitle, "Cancel", "Yes, Report",
        [self = core::keepAlive(this)](int index) { self->onSheetDismissed(index); });
}

void OFAbuseReporter::onSheetDismissed(int buttonIndex) {
    if (buttonIndex != 0) return;  // cancelled: released with the call-back
    // Set only after confirmation, since finish() hides the indicator on this flag: a cancelled
    // report never showed one.
    m_reported = true;
    if (const core::Ref<core::Object> screen = m_screen.lock()) m_indicator->showLoadingScreen();
    // The request's delegates hold the reporter until it ends.
    const OFDelegate ended(this, CORE_SELECTOR(OFAbuseReporter, onEnded));
    // With no handle there is no request to wait for, so the indicator comes down here. If the
    // failure delegate has already run onEnded, this second finish() finds m_screen empty and does
    // nothing.
    if (!m_service->flag(m_userId, m_type, m_flaggableId, m_flaggableType, ended, ended)) finish();
}

void OFAbuseReporter::onEnded(core::Object*, core::Object*) {
    finish();
}

void OFAbuseReporter::finish() {
    // Once: the answer's ending clears the screen, so the release after it tells nothing.
    const core::Ref<core::Object> screen = m_screen.lock();  // alive through the call
    // m_indicator is a raw pointer into the screen object, so it may be used only while the lock
    // above holds.
    if (m_reported && screen) m_indicator->hideLoadingScreen();
    m_screen = {};
    m_indicator = nullptr;
}
