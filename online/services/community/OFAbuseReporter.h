#pragma once
// Flagging a player for abuse: about the player himself (his chat), or
// about one of his forum threads or posts. The reporter asks for
// confirmation in an action sheet ("Yes, Report" / "Cancel"); only a
// confirmed report is posted (OFAbuseReportService), with the calling
// screen's loading indicator shown while the request runs. A report without
// a user id or without a calling screen shows nothing and sends nothing.
//
// The reporter keeps itself alive from start() until it finishes (sheet
// cancelled, or the request ended either way). Main thread.
#include <functional>
#include <string>

#include "online/services/social/OFContextService.h"

// The calling screen's loading indicator.
class OFLoadingIndicator {
public:
    virtual void showLoadingScreen() = 0;
    virtual void hideLoadingScreen() = 0;

protected:
    virtual ~OFLoadingIndicator() = default;
};

class OFAbuseReportService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFAbuseReportService";
    enum AbuseType { Chat = 0, Forum = 1 };
    static core::Ref<OFAbuseReportService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFAbuseReportService>(new OFAbuseReportService), parts);
    }
    // POST users/<id>/abuse_flags.xml; the flaggable pair only when both are given.
    core::Ref<OFRequestHandle> flag(const std::string& userId, AbuseType type, const std::string& flaggableId,
                                    const std::string& flaggableType, const OFDelegate& success,
                                    const OFDelegate& failure);

protected:
    OFAbuseReportService() = default;
    void populateKnownResources(OFResourceNameMap&) override {}
};

class OFAbuseReporter : public core::Object, public OFCallbackable {
public:
    static constexpr const char* kTitle = "Are you sure you want to submit an abuse report?";

    // Each makes a reporter and starts it; the service and the screen
    // outlive the report.
    static void reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                  OFLoadingIndicator* controller);
    static void reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                  const std::string& forumThreadId, OFLoadingIndicator* controller);
    static void reportAbuseInPost(OFAbuseReportService& service, const std::string& userId,
                                  const std::string& forumPostId, OFLoadingIndicator* controller);

    bool reported() const { return m_reported; }
    bool canReceiveCallbacksNow() override { return true; }

private:
    OFAbuseReporter() = default;
    static void start(OFAbuseReportService& service, const std::string& userId,
                      OFAbuseReportService::AbuseType type, const std::string& flaggableId,
                      const std::string& flaggableType, OFLoadingIndicator* controller);
    void report();
    void onSheetDismissed(int buttonIndex);
    void onEnded(core::Object*, core::Object*);
    void finish();

    core::Ref<OFAbuseReportService> m_service;
    std::string m_userId, m_flaggableId, m_flaggableType;
    OFAbuseReportService::AbuseType m_type = OFAbuseReportService::Chat;
    OFLoadingIndicator* m_controller = nullptr;
    bool m_reported = false;
    core::Ref<OFAbuseReporter> m_self;  // held until finish()
};
