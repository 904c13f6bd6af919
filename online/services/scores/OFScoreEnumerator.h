#pragma once
// Two small walkers over a leaderboard for a game without the dashboard.
//
// OFScoreEnumerator pages by rank: it asks the high-score service for page 1
// when made, then for the page named by setCurrentPage / jumpToPage /
// nextPage / previousPage; an answer sets the page and the page count from
// the reply's header (a sectioned reply's last section is used) and tells
// the class-wide delegate. Changing the page size asks for page 1 again,
// even when already on it, so the held page always has the new size.
//
// OFDistributedScoreEnumerator pages by score range: pages once loaded are
// served from its cache without a request; a page that comes back empty
// marks the end, and nextPage stops before it.
//
// Only one request per enumerator is active: a new one cancels the one
// before, as does cancel() or destroying the enumerator. A pending request
// keeps its enumerator alive until it has answered. The delegates are not
// owned; one that is destroyed clears itself, so a page that arrives later
// reaches nobody. Main thread.
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "online/services/scores/OFHighScoreService.h"

class OFScoreEnumerator;
class OFDistributedScoreEnumerator;

// A delegate that is destroyed stops being the class-wide delegate.
class OFScoreEnumeratorDelegate {
public:
    virtual ~OFScoreEnumeratorDelegate();
    virtual void didReceiveScores(OFScoreEnumerator&) {}
    virtual void didFailReceiveScores(OFScoreEnumerator&) {}
};

class OFDistributedScoreEnumeratorDelegate {
public:
    virtual ~OFDistributedScoreEnumeratorDelegate();
    virtual void didReceiveScores(OFDistributedScoreEnumerator&) {}
    virtual void didReachLastPage(OFDistributedScoreEnumerator&) {}
    virtual void didFailReceiveScores(OFDistributedScoreEnumerator&) {}
};

using OFHighScores = std::vector<core::Ref<OFHighScore>>;

// The page a score reply holds: a sectioned reply's last section (null when
// it has none), else the reply itself.
const OFPaginatedSeries* OFScorePageOf(const OFPaginatedSeries& series);
// The score records of a page, in order (none for null).
OFHighScores OFScoresOf(const OFPaginatedSeries* page);

class OFScoreEnumerator : public core::Object, public OFCallbackable {
public:
    static constexpr int kFriendsOnly = 1;

    static core::Ref<OFScoreEnumerator> forLeaderboard(OFHighScoreService& service, std::string leaderboardId,
                                                       int pageSize, int filter);
    ~OFScoreEnumerator() override;
    static void setDelegate(OFScoreEnumeratorDelegate* delegate);

    void setCurrentPage(int page);
    void jumpToPage(int page);  // only once the page count is known
    bool nextPage();
    bool previousPage();
    void setPageSize(int pageSize);
    void pageWithCurrentUser();
    void cancel();

    bool hasScores() const { return !m_scores.empty(); }
    const OFHighScores& scores() const { return m_scores; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int pageSize() const { return m_pageSize; }
    bool isCurrentUserPage() const { return m_isCurrentUserPage; }
    bool canReceiveCallbacksNow() override { return true; }

private:
    OFScoreEnumerator(OFHighScoreService& service, std::string leaderboardId, int pageSize, int filter);
    void requestPage(int page);
    void onPage(core::Object* result, core::Object*);
    void onFailure(core::Object*, core::Object*);

    core::Ref<OFHighScoreService> m_service;
    bool m_isCurrentUserPage = false;
    int m_pageSize;
    int m_currentPage = 0;
    int m_totalPages = 0;
    OFHighScores m_scores;
    int m_filter;
    std::string m_leaderboardId;
    core::Ref<OFRequestHandle> m_activeRequest;
};

class OFDistributedScoreEnumerator : public core::Object, public OFCallbackable {
public:
    // Makes `delegate` the class-wide delegate and asks for page 1.
    static core::Ref<OFDistributedScoreEnumerator> forLeaderboard(
        OFHighScoreService& service, std::string leaderboardId, int pageSize, int scoreDelta, int startScore,
        OFDistributedScoreEnumeratorDelegate* delegate);
    ~OFDistributedScoreEnumerator() override;
    static void setDelegate(OFDistributedScoreEnumeratorDelegate* delegate);

    void setCurrentPage(int page);
    void jumpToPage(int page) { setCurrentPage(page); }
    bool nextPage();
    bool previousPage();
    void cancel();

    bool hasScores() const { return m_scores.count(m_currentPage) != 0; }
    // The cached page (empty when not loaded).
    const OFHighScores& scores() const;
    int currentPage() const { return m_currentPage; }
    int lastPage() const { return m_lastPage; }
    bool canReceiveCallbacksNow() override { return true; }

private:
    OFDistributedScoreEnumerator(OFHighScoreService& service, std::string leaderboardId, int pageSize,
                                 int scoreDelta, int startScore);
    void onPage(core::Object* result, core::Object*);
    void onFailure(core::Object*, core::Object*);
    void report();

    core::Ref<OFHighScoreService> m_service;
    int m_pageSize;
    int m_currentPage = 0;
    int m_scoreDelta;
    int m_startScore;
    int m_lastPage = INT_MAX;
    std::map<int, OFHighScores> m_scores;
    std::string m_leaderboardId;
    core::Ref<OFRequestHandle> m_activeRequest;
};
