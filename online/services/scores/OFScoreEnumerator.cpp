/*
 * Walks a leaderboard page by page, by rank or by score range, and unpacks score replies for both
 * walkers and for other callers. A page change notes the wanted page, cancels the pending request
 * and asks the high-score service; the answer returns through onPage or onFailure, which let go of
 * the handle before telling the delegate. The rank walker takes its position from the reply's
 * header, while the range walker files the reply under its current page and learns the end from an
 * empty one. Each kind shares one delegate pointer, so a delegate tells enumerators apart by the
 * argument it gets.
 */
#include "online/services/scores/OFScoreEnumerator.h"

#include <algorithm>

#include "online/client/resource/OFTableSectionDescription.h"

// Only the first object decides whether the reply is sectioned. With two sections, the page of the
// second is returned; an empty series is returned as it is. The pointer is borrowed from the
// series, so it must not be used after the series is gone.
const OFPaginatedSeries* OFScorePageOf(const OFPaginatedSeries& series) {
    if (series.count() > 0)
        if (dynamic_cast<OFTableSectionDescription*>(series.objectAtIndex(0))) {
            auto* last = dynamic_cast<OFTableSectionDescription*>(series.objectAtIndex(series.count() - 1));
            return last && last->page ? last->page.get() : nullptr;
        }
    return &series;
}

OFHighScores OFScoresOf(const OFPaginatedSeries* page) {
    OFHighScores out;
    if (!page) return out;
    for (const auto& record : page->objects())
        if (auto* score = dynamic_cast<OFHighScore*>(record.get())) out.push_back(core::keepAlive(score));
    return out;
}

namespace {

OFScoreEnumeratorDelegate* s_scoreDelegate = nullptr;
OFDistributedScoreEnumeratorDelegate* s_distributedDelegate = nullptr;

void cancelRequest(core::Ref<OFRequestHandle>& request) {
    if (request) request->cancel();
    request = nullptr;
}

}  // namespace

OFScoreEnumeratorDelegate::~OFScoreEnumeratorDelegate() {
    // The comparison protects a successor: if A was replaced by B and is then destroyed, B stays
    // the delegate.
    if (s_scoreDelegate == this) s_scoreDelegate = nullptr;
}

OFDistributedScoreEnumeratorDelegate::~OFDistributedScoreEnumeratorDelegate() {
    if (s_distributedDelegate == this) s_distributedDelegate = nullptr;
}

core::Ref<OFScoreEnumerator> OFScoreEnumerator::forLeaderboard(OFHighScoreService& service,
                                                               std::string leaderboardId, int pageSize,
                                                               int filter) {
    core::Ref<OFScoreEnumerator> e(
        new OFScoreEnumerator(service, std::move(leaderboardId), pageSize, filter));
    e->setCurrentPage(1);
    return e;
}

OFScoreEnumerator::OFScoreEnumerator(OFHighScoreService& service, std::string leaderboardId, int pageSize,
                                     int filter)
    : m_service(core::keepAlive(&service)),
      m_pageSize(pageSize),
      m_filter(filter),
      m_leaderboardId(std::move(leaderboardId)) {}

OFScoreEnumerator::~OFScoreEnumerator() {
    cancelRequest(m_activeRequest);
}

void OFScoreEnumerator::setDelegate(OFScoreEnumeratorDelegate* delegate) {
    s_scoreDelegate = delegate;
}

void OFScoreEnumerator::cancel() {
    cancelRequest(m_activeRequest);
}

void OFScoreEnumerator::setCurrentPage(int page) {
    if (page != m_currentPage) requestPage(page);
}

void OFScoreEnumerator::requestPage(int page) {
    m_currentPage = page;
    // The old scores go at once, so hasScores is false while the request runs. The page count
    // stays, so nextPage keeps working meanwhile.
    m_isCurrentUserPage = false;
    m_scores.clear();
    cancelRequest(m_activeRequest);
    OFHighScoreService::PageQuery query;
    query.page = page;
    query.pageSize = m_pageSize;
    query.friendsOnly = m_filter == kFriendsOnly;
    query.silently = true;
    m_activeRequest =
        m_service->getPage(m_leaderboardId, query, OFDelegate(this, CORE_SELECTOR(OFScoreEnumerator, onPage)),
                           OFDelegate(this, CORE_SELECTOR(OFScoreEnumerator, onFailure)));
}

void OFScoreEnumerator::jumpToPage(int page) {
    if (m_totalPages != 0) setCurrentPage(page);
}

bool OFScoreEnumerator::nextPage() {
    // On page 3 of 3 this gives false, and min(4, 3) asks for the page already held, which
    // setCurrentPage ignores. On page 2 of 3 it gives true and page 3 is requested.
    const bool more = m_currentPage < m_totalPages;
    jumpToPage(std::min(m_currentPage + 1, m_totalPages));
    return more;
}

bool OFScoreEnumerator::previousPage() {
    const bool more = m_currentPage > 1;
    jumpToPage(std::max(m_currentPage - 1, 1));
    return more;
}

void OFScoreEnumerator::setPageSize(int pageSize) {
    if (pageSize == m_pageSize) return;
    m_pageSize = pageSize;
    // The count was in pages of the old size: 100 scores are 4 pages of 25 but 10 pages of 10.
    // Zero makes jumpToPage ignore calls until a new reply brings the count.
    m_totalPages = 0;
    requestPage(1);  // even on page 1: the held page has the old size
}

void OFScoreEnumerator::pageWithCurrentUser() {
    // The page number is not known beforehand, so m_currentPage keeps its old value until the
    // reply's header sets it.
    m_isCurrentUserPage = false;
    m_scores.clear();
    cancelRequest(m_activeRequest);
    m_activeRequest = m_service->getPageWithLoggedInUser(
        m_leaderboardId, m_pageSize, true, OFDelegate(this, CORE_SELECTOR(OFScoreEnumerator, onPage)),
        OFDelegate(this, CORE_SELECTOR(OFScoreEnumerator, onFailure)));
}

void OFScoreEnumerator::onPage(core::Object* result, core::Object*) {
    // Cleared first, because the delegate may ask for another page from within its callback, and
    // that new handle must not be wiped afterwards.
    m_activeRequest = nullptr;
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    const OFPaginatedSeries* page = series ? OFScorePageOf(*series) : nullptr;
    m_scores = OFScoresOf(page);
    const std::string me = m_service->localPlayerId();
    m_isCurrentUserPage =
        std::any_of(m_scores.begin(), m_scores.end(), [&](const auto& s) { return s->userId() == me; });
    // Without a header the page asked for and the earlier count stand.
    if (page && page->header()) {
        m_currentPage = int(page->header()->currentPage());
        m_totalPages = int(page->header()->totalPages());
    }
    if (s_scoreDelegate) s_scoreDelegate->didReceiveScores(*this);
}

void OFScoreEnumerator::onFailure(core::Object*, core::Object*) {
    m_activeRequest = nullptr;
    if (s_scoreDelegate) s_scoreDelegate->didFailReceiveScores(*this);
}

core::Ref<OFDistributedScoreEnumerator> OFDistributedScoreEnumerator::forLeaderboard(
    OFHighScoreService& service, std::string leaderboardId, int pageSize, int scoreDelta, int startScore,
    OFDistributedScoreEnumeratorDelegate* delegate) {
    core::Ref<OFDistributedScoreEnumerator> e(new OFDistributedScoreEnumerator(
        service, std::move(leaderboardId), pageSize, scoreDelta, startScore));
    // Set before page 1 is asked for, so that its answer finds the delegate.
    setDelegate(delegate);
    e->setCurrentPage(1);
    return e;
}

OFDistributedScoreEnumerator::OFDistributedScoreEnumerator(OFHighScoreService& service,
                                                           std::string leaderboardId, int pageSize,
                                                           int scoreDelta, int startScore)
    : m_service(core::keepAlive(&service)),
      m_pageSize(pageSize),
      m_scoreDelta(scoreDelta),
      m_startScore(startScore),
      m_leaderboardId(std::move(leaderboardId)) {}

OFDistributedScoreEnumerator::~OFDistributedScoreEnumerator() {
    cancelRequest(m_activeRequest);
}

void OFDistributedScoreEnumerator::setDelegate(OFDistributedScoreEnumeratorDelegate* delegate) {
    s_distributedDelegate = delegate;
}

void OFDistributedScoreEnumerator::cancel() {
    cancelRequest(m_activeRequest);
}

const OFHighScores& OFDistributedScoreEnumerator::scores() const {
    static const OFHighScores none;
    // Uses find and not the index operator, which would add an entry: an entry in the map means
    // that the page has been loaded.
    auto it = m_scores.find(m_currentPage);
    return it == m_scores.end() ? none : it->second;
}

void OFDistributedScoreEnumerator::setCurrentPage(int page) {
    if (page == m_currentPage || page <= 0) return;
    m_currentPage = page;
    // Must come before the cache is tried: onPage files a reply under m_currentPage, so a late
    // answer for the page just left would be stored under the wrong number.
    cancelRequest(m_activeRequest);
    if (m_scores.count(page)) {
        report();
        return;
    }
    m_activeRequest = m_service->getDistributedHighScoresAtPage(
        page, m_pageSize, m_scoreDelta, m_startScore, m_leaderboardId,
        OFDelegate(this, CORE_SELECTOR(OFDistributedScoreEnumerator, onPage)),
        OFDelegate(this, CORE_SELECTOR(OFDistributedScoreEnumerator, onFailure)));
}

bool OFDistributedScoreEnumerator::nextPage() {
    // m_lastPage is the lowest page found empty, not the last with scores. If page 4 was empty,
    // page 3 is as far as this goes; until an empty page is seen the limit is INT_MAX.
    if (m_currentPage + 1 >= m_lastPage) return false;
    setCurrentPage(m_currentPage + 1);
    return true;
}

bool OFDistributedScoreEnumerator::previousPage() {
    const bool more = m_currentPage > 1;
    setCurrentPage(std::max(m_currentPage - 1, 1));
    return more;
}

void OFDistributedScoreEnumerator::onPage(core::Object* result, core::Object*) {
    m_activeRequest = nullptr;
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    m_scores[m_currentPage] = OFScoresOf(series);
    report();
}

void OFDistributedScoreEnumerator::report() {
    if (m_scores[m_currentPage].empty()) {
        // The minimum keeps the nearest end: if page 9 and then page 6 come back empty the value
        // is 6, and a return to page 9 does not raise it.
        m_lastPage = std::min(m_currentPage, m_lastPage);
        if (s_distributedDelegate) s_distributedDelegate->didReachLastPage(*this);
    } else if (s_distributedDelegate) {
        s_distributedDelegate->didReceiveScores(*this);
    }
}

void OFDistributedScoreEnumerator::onFailure(core::Object*, core::Object*) {
    // Nothing is put in the cache, so a failed page is not mistaken for an empty one and the end
    // does not move.
    m_activeRequest = nullptr;
    if (s_distributedDelegate) s_distributedDelegate->didFailReceiveScores(*this);
}
