/*
 * Fetches announcement records, flattens or splits the reply's sections, sorts them, and keeps one
 * list together with an unread count. A request goes out through send() and its answer comes back
 * to a member function named in an OFDelegate, which casts the reply, reorders it and either
 * stores it or passes it on. Only the plain download changes the kept list; the recent and split
 * downloads hand their result to the caller. The last-seen date held by context() closes the loop:
 * markAsRead moves it, and the next download sends it as "since". The class operations at the end
 * wrap the service and report to a class-wide delegate.
 */
#include "online/services/community/OFAnnouncementService.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/community/OFDateFormats.h"
#include "platform/core/Log.h"

namespace {

// A split download's call-backs, carried as the request's user parameter.
class SplitRequest : public core::Object {
public:
    static core::Ref<SplitRequest> make(int sortType,
                                        std::function<void(const OFAnnouncementService::Announcements&,
                                                           const OFAnnouncementService::Announcements&)>
                                            done,
                                        std::function<void()> failed) {
        core::Ref<SplitRequest> r(new SplitRequest);
        r->sortType = sortType;
        r->done = std::move(done);
        r->failed = std::move(failed);
        return r;
    }
    int sortType = 0;
    std::function<void(const OFAnnouncementService::Announcements&,
                       const OFAnnouncementService::Announcements&)>
        done;
    std::function<void()> failed;
};

// Picks out the announcements in page order. A null page gives an empty list, and records of other
// classes are left out, so the entries are non-null and sortBy can dereference them without a
// check.
OFAnnouncementService::Announcements announcementsOf(const OFPaginatedSeries* page) {
    OFAnnouncementService::Announcements out;
    if (!page) return out;
    for (size_t i = 0; i < page->count(); ++i)
        if (auto* a = dynamic_cast<OFAnnouncement*>(page->objectAtIndex(i))) out.emplace_back(a);
    return out;
}

// The sort is stable, so records that compare equal, such as two without a date, stay in the order
// the server sent them. The comparison must be strict (false for equal records), as
// std::stable_sort requires.
void sortBy(OFAnnouncementService::Announcements& list,
            bool (*before)(const OFAnnouncement&, const OFAnnouncement&)) {
    std::stable_sort(list.begin(), list.end(),
                     [before](const auto& a, const auto& b) { return before(*a, *b); });
}

// Sorts the series' announcements in place (other records keep their places at the end).
void sortSeries(OFPaginatedSeries& series, bool (*before)(const OFAnnouncement&, const OFAnnouncement&)) {
    // The new order is built completely in separate vectors before setObjects replaces the old
    // one, because both passes still read the series. For example, [post, older, newer] sorted by
    // newerCreation becomes [newer, older, post].
    OFAnnouncementService::Announcements sorted = announcementsOf(&series);
    sortBy(sorted, before);
    OFResourceRecords records(sorted.begin(), sorted.end());
    // This second pass picks up what announcementsOf skipped, so sorting never drops a record from
    // the series.
    for (size_t i = 0; i < series.count(); ++i)
        if (!dynamic_cast<OFAnnouncement*>(series.objectAtIndex(i)))
            records.emplace_back(series.objectAtIndex(i));
    series.setObjects(std::move(records));
}

}  // namespace

const OFResourceClass OFAnnouncement::kClass{"OFAnnouncement",
                                             [] { return core::Ref<core::Object>(OFAnnouncement::make()); }};

// The map is built on the first call and then shared by all announcements. It starts as a copy of
// the forum thread's fields, whose setters also work here because an announcement is a thread, and
// then adds the fields of its own.
const OFResourceDataMap& OFAnnouncement::getDataMap() const {
    using R = OFAnnouncement;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The thread's fields first, as the thread reads them.
        const core::Ref<core::Object> thread = messaging::OFForumThread::kClass.create();
        // getDataMap() is an instance method, hence the temporary thread above. The array test
        // comes first because array fields are added by a call that takes no resource class; a
        // plain field is one with neither mark.
        for (const auto& f : dynamic_cast<messaging::OFForumThread&>(*thread).getDataMap().getFields()) {
            if (f.isResourceArray)
                m->addNestedResourceArrayField(f.dataFieldName, f.setter, f.getter);
            else if (f.resourceClass)
                m->addNestedResourceField(f.dataFieldName, f.setter, f.getter, f.resourceClass);
            else
                m->addField(f.dataFieldName, f.setter, f.getter);
        }
        offields::flag(*m, "important", &R::isImportant);
        offields::flag(*m, "unread", &R::isUnread);
        m->addNestedResourceField(
            "post",
            [](core::Object& r, const OFResourceValue& v) {
                // Only the text of the nested post is kept, as the announcement's body. A value
                // that is not an object, or an object that is not a forum post, leaves the body as
                // it was.
                auto* o = std::get_if<core::Ref<core::Object>>(&v);
                if (auto* post = o ? dynamic_cast<messaging::OFForumPost*>(o->get()) : nullptr)
                    static_cast<R&>(r).body = post->body;
            },
            nullptr, &messaging::OFForumPost::kClass);
        offields::text(*m, "linked_client_application_id", &R::linkedClientApplicationId);
        m->addField(
            "created_at",
            [](core::Object& r, const OFResourceValue& v) {
                // A string that does not parse clears the date, and the record then sorts as the
                // oldest. A value that is not a string leaves the field untouched.
                if (auto* s = std::get_if<std::string>(&v))
                    static_cast<R&>(r).originalPostDate = OFParseServerDate(*s);
            },
            nullptr);
        return m;
    }();
    return *map;
}

// A missing date counts as INT64_MIN, so undated announcements go after the dated ones, and two
// undated ones compare equal.
bool OFAnnouncement::newerCreation(const OFAnnouncement& a, const OFAnnouncement& b) {
    return a.originalPostDate.value_or(INT64_MIN) > b.originalPostDate.value_or(INT64_MIN);
}

// The update date is kept as text and parsed anew at each comparison. Text that OFParseServerDate
// refuses sorts last, like a missing creation date.
bool OFAnnouncement::newerUpdate(const OFAnnouncement& a, const OFAnnouncement& b) {
    return OFParseServerDate(a.date).value_or(INT64_MIN) > OFParseServerDate(b.date).value_or(INT64_MIN);
}

// The date decides only between two records with the same sticky flag: a sticky announcement from
// 2020 still comes before an ordinary one from 2024.
bool OFAnnouncement::stickyThenNewerCreation(const OFAnnouncement& a, const OFAnnouncement& b) {
    if (a.isSticky != b.isSticky) return a.isSticky;
    return newerCreation(a, b);
}

void OFAnnouncementService::populateKnownResources(OFResourceNameMap& map) {
    // The callbacks find announcements by casting to OFAnnouncement, so "discussion" has to map to
    // this class and not to the plain forum thread.
    map.addResource("discussion", &OFAnnouncement::kClass);
    map.addResource("post", &messaging::OFForumPost::kClass);
}

std::string OFAnnouncementService::path(const std::string& clientApplicationId) const {
    return "client_applications/" + OFPathSegment(clientApplicationId) + "/forums/announcements.xml";
}

// Flattens one level, in reply order: [section{A, B}, C, section without a page] gives [A, B, C].
// Records that stand outside a section are kept, so a reply without sections passes through
// unchanged.
core::Ref<OFPaginatedSeries> OFAnnouncementService::combineSections(const OFPaginatedSeries& reply) {
    core::Ref<OFPaginatedSeries> combined = OFPaginatedSeries::paginatedSeries();
    for (size_t i = 0; i < reply.count(); ++i) {
        core::Object* item = reply.objectAtIndex(i);
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(item)) {
            if (!section->page) continue;
            for (size_t j = 0; j < section->page->count(); ++j)
                combined->addObject(section->page->objectAtIndex(j));
        } else {
            combined->addObject(item);
        }
    }
    return combined;
}

core::Ref<OFRequestHandle> OFAnnouncementService::downloadAnnouncements(const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    OFRequestParams p;
    // The cast drops the fraction of a second, since the HTTP date form has whole seconds only:
    // 1700000000.9 is sent as 1700000000.
    p.text("since", OFFormatHttpDate(static_cast<int64_t>(context().lastAnnouncementDate())));
    return send("GET", path(context().clientApplicationId()), &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFAnnouncementService::downloadAnnouncements() {
    // The failure delegate is empty, so a failed download is not reported here, and the kept list
    // and count stay as they were.
    return downloadAnnouncements(OFDelegate(this, CORE_SELECTOR(OFAnnouncementService, onDownloaded)),
                                 OFDelegate());
}

// The new series replaces the kept one and is not merged with it. A reply that is not a series
// returns early and changes neither the list nor the count.
void OFAnnouncementService::onDownloaded(core::Object* series, core::Object*) {
    auto* reply = dynamic_cast<OFPaginatedSeries*>(series);
    if (!reply) return;
    core::Ref<OFPaginatedSeries> combined = combineSections(*reply);
    sortSeries(*combined, &OFAnnouncement::stickyThenNewerCreation);
    m_announcements = combined;
    // The count is taken afresh from the records' own flags, which discards any earlier decrements
    // made by markAsRead.
    unsigned unread = 0;
    for (const auto& a : announcementsOf(combined.get())) unread += a->isUnread ? 1u : 0u;
    setUnseen(unread);
}

core::Ref<OFRequestHandle> OFAnnouncementService::recentAnnouncementsForApplication(
    const std::string& clientApplicationId, const OFDelegate& success, const OFDelegate& failure) {
    if (clientApplicationId.empty()) return failAtOnce(failure);
    // The caller's success delegate is chained behind onRecent, which receives it as nextCall. No
    // parameters are sent, so unlike downloadAnnouncements this request is not limited by the
    // last-seen date.
    return send("GET", path(clientApplicationId), nullptr,
                OFDelegate(this, CORE_SELECTOR(OFAnnouncementService, onRecent), success), failure, 0);
}

// The caller is answered even when the reply is not a series; it then gets an empty one. The kept
// list and the unread count belong to the local game and are not touched.
void OFAnnouncementService::onRecent(core::Object* series, core::Object* nextCall) {
    auto* reply = dynamic_cast<OFPaginatedSeries*>(series);
    core::Ref<OFPaginatedSeries> combined =
        reply ? combineSections(*reply) : OFPaginatedSeries::paginatedSeries();
    sortSeries(*combined, &OFAnnouncement::newerCreation);
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(combined.get());
}

core::Ref<OFRequestHandle> OFAnnouncementService::downloadAnnouncementsSortedBy(
    int sortType, std::function<void(const Announcements&, const Announcements&)> done,
    std::function<void()> failed) {
    // Both delegates carry the same request object, so whichever of onSplit and onSplitFailed runs
    // finds the caller's functions and sort type in it.
    core::Ref<SplitRequest> request = SplitRequest::make(sortType, std::move(done), std::move(failed));
    return downloadAnnouncements(
        OFDelegate(this, CORE_SELECTOR(OFAnnouncementService, onSplit), request.get()),
        OFDelegate(this, CORE_SELECTOR(OFAnnouncementService, onSplitFailed), request.get()));
}

// The sections are told apart by position alone: index 0 holds the applications' announcements,
// index 1 the developer's. Without the SplitRequest there is nobody to answer, so that is checked
// before anything is reported.
void OFAnnouncementService::onSplit(core::Object* series, core::Object* request) {
    auto* split = dynamic_cast<SplitRequest*>(request);
    auto* reply = dynamic_cast<OFPaginatedSeries*>(series);
    if (!split) return;
    // Gives null for a missing reply, an index past the end or a record that is not a section, so
    // one test below covers all three.
    auto section = [reply](size_t i) {
        return reply && i < reply->count() ? dynamic_cast<OFTableSectionDescription*>(reply->objectAtIndex(i))
                                           : nullptr;
    };
    OFTableSectionDescription* apps = section(0);
    OFTableSectionDescription* developer = section(1);
    if (!apps || !developer) {
        core::log("OFAnnouncementService: the reply lacks the applications' or the developer's section");
        if (split->failed) split->failed();
        return;
    }
    // A section that is there but has no page is not a failure; it gives an empty list.
    Announcements appList = announcementsOf(apps->page.get());
    Announcements developerList = announcementsOf(developer->page.get());
    if (split->sortType == ByCreation || split->sortType == ByUpdate) {
        auto before =
            split->sortType == ByCreation ? &OFAnnouncement::newerCreation : &OFAnnouncement::newerUpdate;
        // Each list is sorted on its own, by date alone; the sticky flag plays no part in this
        // download.
        sortBy(appList, before);
        sortBy(developerList, before);
    }
    if (split->done) split->done(appList, developerList);
}

void OFAnnouncementService::onSplitFailed(core::Object*, core::Object* request) {
    if (auto* split = dynamic_cast<SplitRequest*>(request); split && split->failed) split->failed();
}

core::Ref<OFRequestHandle> OFAnnouncementService::getPosts(const OFAnnouncement& announcement,
                                                           messaging::OFForumService& forums,
                                                           std::function<void(const Records&)> got,
                                                           std::function<void()> failed) {
    const std::string thread = announcement.resourceId().value_or("");
    // The request function holds its own reference to the service and a copy of the thread id, so
    // it does not depend on the arguments of this call.
    core::Ref<messaging::OFForumService> service(&forums);
    return nonEmpty(
        [service, thread](const OFDelegate& s, const OFDelegate& f) {
            return service->getPostsForThread(thread, 1, s, f);
        },
        [got = std::move(got)](const Records& posts) {
            // Skipping the first post needs at least one, which nonEmpty ensures by treating an
            // empty reply as failed. A thread with only the announcement's own post succeeds with
            // an empty list.
            if (got) got(Records(posts.begin() + 1, posts.end()));
        },
        std::move(failed));
}

void OFAnnouncementService::getIndex(const OFDelegate& success) {
    success.invoke(m_announcements.get());
}

// All changes of m_unseen go through here, so the stored count and the posted notification cannot
// drift apart.
void OFAnnouncementService::setUnseen(unsigned count) {
    m_unseen = count;
    ZaruZudivNotifications::postUnreadAnnouncementCountChangedTo(count);
}

// The flag on the record makes this idempotent: a second call for the same announcement returns
// before it can lower the count again.
void OFAnnouncementService::markAsRead(OFAnnouncement& announcement) {
    if (!announcement.isUnread) return;
    // The count can already be 0 while a record is still flagged unread, for instance after
    // markAllAnnouncementsAsRead; without the test the unsigned value would wrap round.
    if (m_unseen > 0) setUnseen(m_unseen - 1);
    // With a last-seen date of 2000, reading an announcement dated 1500 leaves it alone and one
    // dated 2500 moves it to 2500. An undated announcement never moves it.
    if (announcement.originalPostDate &&
        static_cast<double>(*announcement.originalPostDate) > context().lastAnnouncementDate())
        context().setLastAnnouncementDate(static_cast<double>(*announcement.originalPostDate));
    announcement.isUnread = false;
}

// Only the count changes. The records keep their isUnread flags and the last-seen date stays where
// it is.
void OFAnnouncementService::markAllAnnouncementsAsRead() {
    setUnseen(0);
}

void OFAnnouncementService::clearLocalAnnouncements() {
    markAllAnnouncementsAsRead();
    m_announcements = nullptr;
}

// ---- class operations ----

OFAnnouncementDelegate::~OFAnnouncementDelegate() {
    // The class keeps a plain pointer to its delegate, so it must be dropped before this object is
    // gone.
    OFClassDelegateOf<OFAnnouncementDelegate>().forget(this);
}

void OFAnnouncement::setDelegate(OFAnnouncementDelegate* delegate) {
    OFClassDelegateOf<OFAnnouncementDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFAnnouncement::downloadAnnouncementsAndSortBy(int sortType) {
    using D = OFAnnouncementDelegate;
    // The functions look the delegate up when they run instead of capturing it, so an answer that
    // finds none set is dropped and no stale pointer is used.
    auto failed = [] {
        if (D* d = OFClassDelegateOf<D>().get()) d->didFailDownloadAnnouncements();
    };
    auto* service = OFClientServices::get<OFAnnouncementService>();
    if (!service) {
        failed();
        return nullptr;
    }
    // The handle is filed with the class delegate so that clearing the delegate can cancel the
    // request.
    return OFClassDelegateOf<D>().file(service->downloadAnnouncementsSortedBy(
        sortType,
        [](const OFAnnouncementService::Announcements& apps,
           const OFAnnouncementService::Announcements& dev) {
            if (D* d = OFClassDelegateOf<D>().get()) d->didDownloadAnnouncements(apps, dev);
        },
        failed));
}

core::Ref<OFRequestHandle> OFAnnouncement::getPosts() {
    using D = OFAnnouncementDelegate;
    // Both answers hand this announcement back to the delegate, so the functions hold a reference
    // that keeps it alive until the reply arrives.
    core::Ref<OFAnnouncement> self = core::keepAlive(this);
    auto failed = [self] {
        if (D* d = OFClassDelegateOf<D>().get()) d->didFailGetPosts(*self);
    };
    auto* forums = OFClientServices::get<messaging::OFForumService>();
    if (!forums) {
        failed();
        return nullptr;
    }
    return OFClassDelegateOf<D>().file(OFAnnouncementService::getPosts(
        *this, *forums,
        [self](const OFContextService::Records& posts) {
            if (D* d = OFClassDelegateOf<D>().get()) d->didGetPosts(posts, *self);
        },
        failed));
}
