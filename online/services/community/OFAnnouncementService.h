#pragma once
// Developers' announcements to a game's players (the announcement
// service): an announcement is a forum thread with its body, its post date
// and read and important flags (OFAnnouncement, "discussion" in this
// service's replies). A download asks for the announcements since the
// local player's last-seen date (in the HTTP date form), keeps them sticky
// first, newest first, and posts the unread count, also when it is 0.
// Marking one as read lowers the count (never below 0) and moves the
// last-seen date only forward.
//
// The split download (applications' and developer's announcements) needs
// the reply's two sections; a reply without them is a failure, not a crash.
//
// Main thread; see OFContextService for ownership.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/messaging/ForumRecords.h"
#include "online/messaging/OFForumService.h"
#include "online/services/social/OFContextService.h"

class OFAnnouncement;

// The class-wide delegate of OFAnnouncement's class operations (every
// message optional; see OFClassDelegate).
class OFAnnouncementDelegate {
public:
    // The applications' announcements, then the developer's.
    virtual void didDownloadAnnouncements(const std::vector<core::Ref<OFAnnouncement>>&,
                                          const std::vector<core::Ref<OFAnnouncement>>&) {}
    virtual void didFailDownloadAnnouncements() {}
    virtual void didGetPosts(const std::vector<core::Ref<core::Object>>&, OFAnnouncement&) {}
    virtual void didFailGetPosts(OFAnnouncement&) {}

protected:
    virtual ~OFAnnouncementDelegate();  // stops being OFAnnouncement's delegate
};

// Class operations go through the running announcement and forum services
// (OFClientServices); without one the failure is reported at once and no
// handle answered. The delegate is not owned; clearing it cancels the
// class's requests.
class OFAnnouncement : public messaging::OFForumThread {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFAnnouncement> make() { return core::Ref<OFAnnouncement>(new OFAnnouncement); }
    const OFResourceDataMap& getDataMap() const override;

    // Newer post date first / newer update first / sticky first, then newer.
    static bool newerCreation(const OFAnnouncement& a, const OFAnnouncement& b);
    static bool newerUpdate(const OFAnnouncement& a, const OFAnnouncement& b);
    static bool stickyThenNewerCreation(const OFAnnouncement& a, const OFAnnouncement& b);

    static void setDelegate(OFAnnouncementDelegate* delegate);
    // The applications' and developer's announcements, sorted by the sort
    // type (OFAnnouncementService::SortType).
    static core::Ref<OFRequestHandle> downloadAnnouncementsAndSortBy(int sortType);
    // The replies to this announcement (OFAnnouncementService::getPosts).
    core::Ref<OFRequestHandle> getPosts();

    std::string body;
    std::optional<int64_t> originalPostDate;  // seconds since 1970
    bool isImportant = false, isUnread = false;
    std::string linkedClientApplicationId;

protected:
    OFAnnouncement() = default;
};

class OFAnnouncementService : public OFContextService {
public:
    using Announcements = std::vector<core::Ref<OFAnnouncement>>;
    enum SortType { ByCreation = 0, ByUpdate = 1 };

    static constexpr std::string_view kServiceName = "OFAnnouncementService";
    static core::Ref<OFAnnouncementService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFAnnouncementService>(new OFAnnouncementService), parts);
    }

    // The request alone: the caller gets the reply's series.
    core::Ref<OFRequestHandle> downloadAnnouncements(const OFDelegate& success, const OFDelegate& failure);
    // Downloads, combines the sections, sorts sticky first and keeps them.
    core::Ref<OFRequestHandle> downloadAnnouncements();
    // Another game's announcements, combined and newest first.
    core::Ref<OFRequestHandle> recentAnnouncementsForApplication(const std::string& clientApplicationId,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure);
    // The applications' and the developer's announcements, sorted by the
    // sort type (another value keeps the reply's order).
    core::Ref<OFRequestHandle> downloadAnnouncementsSortedBy(
        int sortType, std::function<void(const Announcements& apps, const Announcements& developer)> done,
        std::function<void()> failed);

    // The replies to an announcement (page 1 of its thread's posts through
    // the forum service): the first post is the announcement's own text and
    // is dropped; an empty reply is a failure.
    static core::Ref<OFRequestHandle> getPosts(const OFAnnouncement& announcement,
                                               messaging::OFForumService& forums,
                                               std::function<void(const Records& posts)> got,
                                               std::function<void()> failed);

    // The kept series (null before the first download), at once.
    void getIndex(const OFDelegate& success);
    unsigned unreadAnnouncements() const { return m_unseen; }
    const OFPaginatedSeries* announcements() const { return m_announcements.get(); }
    void markAsRead(OFAnnouncement& announcement);
    void markAllAnnouncementsAsRead();
    void clearLocalAnnouncements();

    // The records of a reply, section by section (no header).
    static core::Ref<OFPaginatedSeries> combineSections(const OFPaginatedSeries& reply);

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFAnnouncementService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    std::string path(const std::string& clientApplicationId) const;
    void setUnseen(unsigned count);
    void onDownloaded(core::Object* series, core::Object*);
    void onRecent(core::Object* series, core::Object* nextCall);
    void onSplit(core::Object* series, core::Object* request);
    void onSplitFailed(core::Object*, core::Object* request);

    core::Ref<OFPaginatedSeries> m_announcements;
    unsigned m_unseen = 0;
};
