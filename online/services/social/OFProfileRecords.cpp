/*
 * Gives the profile records their field maps, and lets a played game tell whether the local player
 * has it and fetch the featured games and its icon. Ownership is looked up in the stats nested in
 * the game, by the id of the last logged-in player. Both fetches answer to one delegate shared by
 * the whole class, which setDelegate installs and the delegate's own destructor removes.
 */
#include "online/services/social/OFProfileRecords.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "online/services/social/OFUserRecords.h"

OF_RECORD_CLASS(OFUserGameStat);
OF_RECORD_CLASS(OFPlayedGame);
OF_RECORD_CLASS(OFGamerscore);
OF_RECORD_CLASS(OFPlayerReview);

OFUserGameStat* OFPlayedGame::getLocalUsersGameStat(OFClientContext& context) const {
    const std::string local = context.lastLoggedInUserId();
    // Without this test an empty id would match a stat that came without a "user_id", since userId
    // starts out empty.
    if (local.empty() || local == "0") return nullptr;
    // The first match wins: with local id "42" and stats for "7" and "42", the second is answered.
    // The pointer is borrowed from userGameStats and lasts only as long as the stat is held there.
    for (const auto& stat : userGameStats)
        if (stat->userId == local) return stat.get();
    return nullptr;
}

bool OFPlayedGame::isOwnedByCurrentUser(OFClientContext& context) const {
    const OFUserGameStat* stat = getLocalUsersGameStat(context);
    return stat && stat->userHasGame;
}

const OFResourceDataMap& OFUserGameStat::getDataMap() const {
    using R = OFUserGameStat;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::flag(*m, "user_has_game", &R::userHasGame);
        offields::text(*m, "user_id", &R::userId);
        offields::number(*m, "user_gamerscore", &R::userGamerScore);
        offields::flag(*m, "user_favorited_game", &R::userFavoritedGame);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFPlayedGame::getDataMap() const {
    using R = OFPlayedGame;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "name", &R::name);
        offields::text(*m, "icon_url", &R::iconUrl);
        offields::text(*m, "client_application_id", &R::clientApplicationId);
        offields::number(*m, "total_gamerscore", &R::totalGamerscore);
        offields::number(*m, "friends_with_app", &R::friendsWithApp);
        // These nested stats are what getLocalUsersGameStat searches.
        offields::nestedArray(*m, "user_game_stats", &R::userGameStats);
        offields::text(*m, "i_tunes_app_store_url", &R::iTunesAppStoreUrl);
        offields::flag(*m, "favorite", &R::favorite);
        offields::text(*m, "review", &R::review);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFGamerscore::getDataMap() const {
    using R = OFGamerscore;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The id is a number here but text in OFUserGameStat, so comparing the two needs a
        // conversion.
        offields::number(*m, "user_id", &R::userId);
        offields::number(*m, "gamerscore", &R::gamerscore);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFPlayerReview::getDataMap() const {
    using R = OFPlayerReview;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::flag(*m, "favorite", &R::favorite);
        offields::text(*m, "review", &R::review);
        addUserField(*m, "user", &R::user);
        return m;
    }();
    return *map;
}

// ---- class operations ----

OFPlayedGameDelegate::~OFPlayedGameDelegate() {
    // The class-wide slot holds a plain pointer, so a delegate that stayed in it after destruction
    // would be called by the next answer.
    OFClassDelegateOf<OFPlayedGameDelegate>().forget(this);
}

void OFPlayedGame::setDelegate(OFPlayedGameDelegate* delegate) {
    OFClassDelegateOf<OFPlayedGameDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFPlayedGame::getFeaturedGames() {
    using D = OFPlayedGameDelegate;
    const OFClassDelegate<D>& classDelegate = OFClassDelegateOf<D>();
    // Captures nothing and looks the delegate up when it runs, so it can serve both the immediate
    // failure and one that arrives after this method has returned. With no delegate set, the
    // report is dropped.
    auto failed = [] {
        if (D* d = OFClassDelegateOf<D>().get()) d->didFailGetFeaturedGames();
    };
    auto* service = OFClientServices::get<OFGameDiscoveryService>();
    if (!service) {
        failed();
        return nullptr;
    }
    // The handle is filed with the class delegate so that clearing the delegate can cancel this
    // request.
    return classDelegate.file(service->getFeaturedGames(
        [](const std::vector<core::Ref<OFPlayedGame>>& games) {
            if (D* d = OFClassDelegateOf<D>().get()) d->didGetFeaturedGames(games);
        },
        failed));
}

core::Ref<OFRequestHandle> OFPlayedGame::getGameIcon() {
    using D = OFPlayedGameDelegate;
    // The download is kept in this record's m_iconDownload, which isDownloadingIcon tests and
    // which ties the download to the record's lifetime.
    return OFRecordPicture::reportTo(*this, &OFPlayedGame::m_iconDownload, iconUrl, &D::didGetGameIcon,
                                     &D::didFailGetGameIcon);
}
