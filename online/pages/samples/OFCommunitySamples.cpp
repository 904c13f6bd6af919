/*
 * Builds the community area's records in memory and keeps nothing between calls, so two calls give
 * separate objects with equal values. Small helpers fill one record each; paged() and kindsPage()
 * gather them into a series, and the exported functions supply the texts and ids. People come from
 * OFDashboardSamples through driver(), and chat icons from OFGameDiscoverySamples. Several values
 * are repeated by hand across functions (thread 31's 14 posts, announcement 12's 4 posts, Bo as
 * its last poster), so a change to one must be carried to its partner.
 */
#include "online/pages/samples/OFCommunitySamples.h"

#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"

namespace OFCommunitySamples {

namespace {

// Creates the record through its runtime class. The cast yields null if kClass makes something
// other than Record. `object` holds the record until keepAlive has wrapped the raw pointer.
template <class Record>
core::Ref<Record> made() {
    core::Ref<core::Object> object = Record::kClass.create();
    return core::keepAlive(dynamic_cast<Record*>(object.get()));
}

// Score and online state follow from the id, so the same id looks the same everywhere: 42 gives
// 1200 + 42 * 37 = 2754 and online (42 % 3 is 0), 41 gives 2717 and offline.
core::Ref<OFUser> driver(int id, const char* name, const char* game) {
    return OFDashboardSamples::bannerPlayer(id, name, 1200 + static_cast<uint32_t>(id) * 37, game,
                                            id % 3 == 0);
}

// A null id leaves the resource id unset, which is how topics() makes its chat entry. The check is
// needed because a std::string must not be built from a null pointer.
core::Ref<messaging::OFForumTopic> topic(const char* id, const char* title) {
    // This local hides the made() template inside this function.
    core::Ref<messaging::OFForumTopic> made = messaging::OFForumTopic::make();
    if (id) made->setResourceId(std::string(id));
    made->title = title;
    return made;
}

core::Ref<messaging::OFForumThread> thread(const char* id, const char* title, const char* lastPoster,
                                           int posts, bool sticky, bool locked, bool subscribed) {
    core::Ref<messaging::OFForumThread> t = made<messaging::OFForumThread>();
    t->setResourceId(std::string(id));
    t->title = title;
    // The author's id comes from the post count, not the name: 14 posts give Jonas the id 54 here,
    // while coastRoadPosts() lists him as 44. Don't match people across lists by id.
    t->lastPostAuthor = driver(posts + 40, lastPoster, "Varnotrek");
    t->postCount = posts;
    t->isSticky = sticky;
    t->isLocked = locked;
    t->isSubscribed = subscribed;
    return t;
}

// The post gets no resource id. An empty `game` is passed on as it is, for an author with no last
// played game to show.
core::Ref<messaging::OFForumPost> post(int authorId, const char* author, const char* game, const char* body) {
    core::Ref<messaging::OFForumPost> p = made<messaging::OFForumPost>();
    p->author = driver(authorId, author, game);
    p->body = body;
    return p;
}

// The records, and for a paged list (`total` given) the first page's header
// with the records' count a page.
core::Ref<OFPaginatedSeries> paged(std::initializer_list<core::Ref<core::Object>> records,
                                   uint32_t total = 0) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    for (const auto& record : records) page->addObject(record.get());
    const auto perPage = static_cast<uint32_t>(records.size());
    // Pages are rounded up: 9 threads at 4 a page give (9 + 3) / 4 = 3 pages, 14 posts give 4. The
    // perPage test also keeps an empty list from dividing by zero.
    if (total > 0 && perPage > 0)
        page->setHeader(
            OFPaginatedSeriesHeader::withValues(0, 1, (total + perPage - 1) / perPage, perPage, total).get());
    return page;
}

// Each chatter's name, the game they chat from and that game's sample id.
constexpr const char* kChatters[][3] = {{"Marta", "Varnotrek", "1"},
                                        {"Bo", "Canal Drift", "6"},
                                        {"Keiko", "Harbour Run", "3"},
                                        {"Jonas", "Varnotrek", "1"},
                                        {"Ines", "Night Rally", "5"}};
// As many sayings as chatters, so chatLine() pairs each chatter with one fixed saying. The
// parentheses mark the last two literals as a single entry; a comma between them would make six
// and shift the pairing.
constexpr const char* kSayings[] = {
    "Anyone up for the coast road?",
    "Just beat my best on the bridge section, 3 km further than yesterday!",
    "The power-up right after the tunnel is a trap, the truck always swerves into it.",
    "gg",
    ("Tip for newcomers: stay in the middle lane on the desert stretch and keep the invisibility for "
     "the roadblocks after the second bridge, it saves a life every time."),
};

}  // namespace

// No total is given, so this series has no page header. The chat entry is recognisable by its
// missing id, not by its title.
core::Ref<OFPaginatedSeries> topics() {
    return paged({topic("1", "General"), topic("2", "Tips & Tricks"), topic("4", "Suggestions"),
                  topic(nullptr, "Chat Rooms")});
}

// Must keep the id and title of the first entry in topics(), since it stands for the same topic.
core::Ref<messaging::OFForumTopic> generalTopic() {
    return topic("1", "General");
}

// The followed thread comes from coastRoadThread(), so the row and the separately opened thread
// agree. The total of 9 is more than the four rows, which makes the header announce further pages.
core::Ref<OFPaginatedSeries> threads() {
    return paged({thread("10", "Welcome, drivers!", "Moderator", 3, true, false, false),
                  thread("20", "Forum rules", "Moderator", 1, true, true, false), coastRoadThread(),
                  thread("32", "Best car for the desert?", "Keiko", 27, false, false, false)},
                 9);
}

core::Ref<messaging::OFForumThread> coastRoadThread() {
    return thread("31", "Coast road at dusk", "Jonas", 14, false, false, true);
}

// The total of 14 matches the postCount of coastRoadThread(). With four posts here the header says
// page 1 of 4.
core::Ref<OFPaginatedSeries> coastRoadPosts() {
    return paged({post(41, "Marta", "Varnotrek",
                       "The light on the cliffs at dusk is unreal. Anyone else slow down there?"),
                  post(42, "Bo", "", "Every time. Then a truck comes round the bend."),
                  post(43, "Keiko", "Harbour Run",
                       "Keep left after the lighthouse, the hairpin is tighter than it looks and the kerb "
                       "throws you into the oncoming lane."),
                  post(44, "Jonas", "Varnotrek", "Best stretch of the game.")},
                 14);
}

// Leaves the post count and last poster unset; announcements() adds them to its own instance.
core::Ref<OFAnnouncement> winterTyresAnnouncement() {
    core::Ref<OFAnnouncement> a = OFAnnouncement::make();
    a->setResourceId(std::string("12"));
    a->title = "Winter tyres are in";
    a->isSticky = true;
    a->linkedClientApplicationId = "7";
    a->originalPostDate = 1796461200;
    return a;
}

// The announcement's text is the first post. The total equals the number of posts, so the header
// describes a single full page.
core::Ref<OFPaginatedSeries> winterTyresDiscussion() {
    return paged({post(1, "Studio", "",
                       "Snow has reached the mountain pass. Every car now has winter tyres: better grip on "
                       "ice, a little less top speed. Try the new night stage and tell us how it drives!"),
                  post(41, "Marta", "Varnotrek", "The pass at night with snow is gorgeous."),
                  post(45, "Ines", "Night Rally", "Grip feels great, braking distance still long."),
                  post(42, "Bo", "", "Can we keep summer tyres on the coast road?")},
                 4);
}

namespace {
// Each tuple is id, name, type, in that order; all three are plain strings, so a swap would still
// compile. The series has no page header.
core::Ref<OFPaginatedSeries> kindsPage(
    std::initializer_list<std::tuple<const char*, const char*, const char*>> kinds) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    for (auto [id, name, type] : kinds) {
        core::Ref<messaging::OFChatRoomDefinition> kind = made<messaging::OFChatRoomDefinition>();
        kind->setResourceId(std::string(id));
        kind->roomName = name;
        kind->roomType = type;
        page->addObject(kind.get());
    }
    return page;
}
}  // namespace

core::Ref<OFPaginatedSeries> roomKinds() {
    return kindsPage({{"1", "Lobby", "global_room"},
                      {"2", "Racers", "application_room"},
                      {"3", "Studio", "developer_room"}});
}

// Lobby has the same id, name and type as in roomKinds(), so both lists describe one kind.
core::Ref<OFPaginatedSeries> globalRoomKinds() {
    return kindsPage({{"1", "Lobby", "global_room"},
                      {"4", "Weekend Cup", "global_room"},
                      {"5", "Coast Road Club", "global_room"},
                      {"6", "Newcomers", "global_room"}});
}

core::Ref<OFPaginatedSeries> announcements() {
    core::Ref<OFPaginatedSeries> list = OFPaginatedSeries::paginatedSeries();
    // Goes first because it is sticky, although its post date is the oldest of the four. The
    // entries after it must stay in falling order of postDate.
    core::Ref<OFAnnouncement> tyres = winterTyresAnnouncement();
    tyres->postCount = 4;
    tyres->lastPostAuthor = driver(42, "Bo", "");
    list->addObject(tyres.get());
    const struct {
        const char* id;
        const char* title;
        const char* lastPoster;
        int posts;
        int64_t postDate;
        bool important, unread;
    } later[] = {{"15", "Night stage on the coast road", "Studio", 1, 1797152400, false, true},
                 {"14", "Maintenance on Tuesday", "Marta", 6, 1796893200, true, false},
                 {"13", "Double power-up weekend", "Jonas", 11, 1796634000, false, false}};
    for (const auto& each : later) {
        core::Ref<OFAnnouncement> a = OFAnnouncement::make();
        a->setResourceId(std::string(each.id));
        a->title = each.title;
        a->lastPostAuthor = driver(each.posts + 40, each.lastPoster, "Varnotrek");
        a->postCount = each.posts;
        a->originalPostDate = each.postDate;
        a->isImportant = each.important;
        a->isUnread = each.unread;
        list->addObject(a.get());
    }
    return list;
}

namespace {

// The type is fixed to that of the "Racers" kind in roomKinds(). Nothing checks `users` against
// `maximum`, so a caller can make a full room, such as 20 of 20.
core::Ref<messaging::OFChatRoomInstance> roomWithId(const std::string& id, const std::string& name, int users,
                                                    int maximum) {
    core::Ref<messaging::OFChatRoomInstance> r = made<messaging::OFChatRoomInstance>();
    r->setResourceId(id);
    r->roomName = name;
    r->roomType = "application_room";
    r->numUsersInRoom = users;
    r->maxNumUsersInRoom = maximum;
    return r;
}

}  // namespace

// The id is 201 whatever the name, the same as "Racers 1". Use racersRooms() where rooms must
// differ by id.
core::Ref<messaging::OFChatRoomInstance> room(const std::string& name, int users, int maximum) {
    return roomWithId("201", name, users, maximum);
}

std::vector<core::Ref<messaging::OFChatRoomInstance>> racersRooms() {
    return {roomWithId("201", "Racers 1", 12, 20), roomWithId("202", "Racers 2", 20, 20),
            roomWithId("203", "Racers 3", 7, 20), roomWithId("204", "Racers 4", 1, 20)};
}

// Everything but the id itself repeats every five ids. Id 7 gives 7 % 5 = 2: Keiko as user 52,
// Harbour Run's icon and the third saying, just as id 2 does.
core::Ref<messaging::OFChatMessage> chatLine(size_t id) {
    core::Ref<messaging::OFChatMessage> line = made<messaging::OFChatMessage>();
    line->setResourceId(std::to_string(id));
    const auto& chatter = kChatters[id % std::size(kChatters)];
    line->user = driver(static_cast<int>(50 + id % std::size(kChatters)), chatter[0], chatter[1]);
    line->playerCurrentGameIconUrl = OFGameDiscoverySamples::gameIconUrl(chatter[2]);
    line->message = kSayings[id % std::size(kSayings)];
    return line;
}

core::Ref<OFPaginatedSeries> chatLines(size_t count, size_t firstId) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    // Counts down so the highest id comes first: count 3 from firstId 1 gives 3, 2, 1. Testing i >
    // 0 and subtracting inside keeps the unsigned index from wrapping, and a count of 0 gives an
    // empty series.
    for (size_t i = count; i > 0; --i) page->addObject(chatLine(firstId + i - 1).get());
    return page;
}

}  // namespace OFCommunitySamples
