#pragma once
// Flagging a player for abuse: about the player himself (his chat), or
// about one of his forum threads or posts. The reporter asks for
// confirmation in an action sheet ("Yes, Report" / "Cancel"); only a
// confirmed report is posted (OFAbuseReportService), with the calling
// screen's loading indicator shown while the request runs. A report without
// a user id or without a calling screen shows nothing and sends nothing.
//
// Ownership: the reporter is held by what it waits for: the sheet's answer
// (the context's call-back), then the request's delegates. So it goes on
// every path: cancelled, answered either way, and a context that shows no
// sheet and drops the call-back. The indicator comes down on every ending
// of a confirmed report: its answer either way, and its request dropped
// unanswered (a login that failed abandons it: the reporter goes with the
// request's delegates, and takes the indicator down as it goes). The
// calling screen is held weakly: a screen closed meanwhile (Back during the
// report) is not told to hide its indicator. Main thread.
#include <functional>
#include <string>

#include "online/services/social/OFContextService.h"

// The calling screen's loading indicator. An indicator given to the reporter
// is a core::Object (a page): it is held weakly; any other is taken as no
// screen.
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

    // Each makes a reporter and starts it; the service outlives the report.
    static void reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                  OFLoadingIndicator* controller);
    static void reportAbuseByUser(OFAbuseReportService& service, const std::string& userId,
                                  const std::string& forumThreadId, OFLoadingIndicator* controller);
    static void reportAbuseInPost(OFAbuseReportService& service, const std::string& userId,
                                  const std::string& forumPostId, OFLoadingIndicator* controller);

    bool reported() const { return m_reported; }
    bool canReceiveCallbacksNow() override { return true; }

protected:
    // A report that ends by being dropped takes the indicator down here.
    ~OFAbuseReporter() override;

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
    core::Weak<core::Object> m_screen;          // the calling screen
    OFLoadingIndicator* m_indicator = nullptr;  // the same object; used only while m_screen lives
    bool m_reported = false;
};
