#include "app/MessagingScenes.h"

#include <functional>
#include <span>

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFMessagingSamples.h"
#include "platform/ui/tables/TableView.h"

namespace app {
namespace {

namespace talk = OFMessagingSamples;

// The session the scenes show: online as the local player Ann.
class MessagingSceneSession : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string lastLoggedInUserId() override { return talk::kLocalPlayerId; }
};

// The stack of `makePage` with the scene's session current for its length.
UiHost::Build messagingStack(PageMaker makePage, PageSettler settle) {
    return [build = dashboardPageStack(std::move(makePage), std::move(settle))](UiHost& host,
                                                                                ui::Window* window) {
        static MessagingSceneSession session;
        OFClientContext* previous = OFClientContext::current();
        OFClientContext::setCurrent(&session);
        host.atEnd([previous] { OFClientContext::setCurrent(previous); });
        build(host, window);
    };
}

core::Ref<ui::ViewController> inboxList() {
    core::Ref<OFInboxController> page = samplePage<OFInboxController>("Inbox", &talk::subscriptions);
    page->setTitle("Inbox");
    return page;
}

// The message center, the Inbox tab's first page: the root that the
// filtered lists are pushed over.
core::Ref<ui::ViewController> messageCenter() {
    return OFControllerLoader::load("InboxTopLevel");
}

// The message center as the player finds it: an invitation waiting, Bo's
// conversation and the coast road's thread unread (the client's counts, set
// as the last session left them).
core::Ref<ui::ViewController> messageCenterWithUnread() {
    ZaruZudiv::setUnreadIMCount(1, 1, 1);
    return messageCenter();
}

// `Page` answering from the inbox's subscriptions, pushed over the message
// center as its row opens it; the page keeps its own kind of them.
template <class Page>
void pushFilteredInbox(ui::ViewController* center, const char* name) {
    if (OFFramedNavigationController* stack = framedStackOf(center))
        stack->pushViewController(samplePage<Page>(name, &talk::subscriptions).get(), false);
}
void pushConversations(ui::ViewController* center) {
    pushFilteredInbox<OFInboxIMConversationsController>(center, "InboxIMConversations");
}
void pushStarredThreads(ui::ViewController* center) {
    pushFilteredInbox<OFInboxSubscribedForumThreadsController>(center, "InboxSubscribedForumThreads");
}

// The starred threads of a player who has starred none: the list's empty message.
void pushNoStarredThreads(ui::ViewController* center) {
    if (OFFramedNavigationController* stack = framedStackOf(center))
        stack->pushViewController(
            samplePage<OFInboxSubscribedForumThreadsController>(
                "InboxSubscribedForumThreads", [] { return OFPaginatedSeries::paginatedSeries(); })
                .get(),
            false);
}

// Bo's conversation (the first row) opened on its action row.
void openFirstConversation(ui::ViewController* page) {
    auto* inbox = dynamic_cast<OFInboxController*>(page);
    ui::TableView* table = inbox ? inbox->tableView() : nullptr;
    if (auto* row =
            table ? dynamic_cast<OFInboxCell*>(table->cellForRowAtIndexPath(ui::IndexPath{0, 0})) : nullptr)
        row->toggleExpansion();
}

core::Ref<ui::ViewController> conversation() {
    core::Ref<OFConversationController> page =
        samplePage<OFConversationController>([] { return talk::posts(7); });
    page->setConversationId(std::string(talk::kConversationId));
    page->setConversationUser(talk::otherPlayer().get());
    return page;
}

// Bo comes online, and Ann types her answer with the keyboard up.
void typeAnAnswer(ui::ViewController* page) {
    auto* shown = dynamic_cast<OFConversationController*>(page);
    if (!shown) return;
    core::Ref<OFUser> bo = talk::otherPlayer();
    shown->updateOnlineStatus(bo.get(), true);
    if (OFConversationMessageBoxController* bar = shown->messageBox()) {
        bar->messageField()->setText("Deal. See you on the grid");
        bar->messageField()->becomeFirstResponder();
    }
}

// A conversation in several scripts: Ann and Sara Haddad, who writes in
// Arabic, with names and lines in Hebrew and Thai among them.
core::Ref<OFUser> saraHaddad() {
    return OFDashboardSamples::bannerPlayer(1004, "سارة حداد", 2140, "Varnotrek", false);
}

// A line of a conversation: the other player's, or Ann's.
struct ChatLine {
    bool theirs;
    const char* body;
};

// The lines as the server pages them, newest first; `theirs` writes the
// other player's.
core::Ref<OFPaginatedSeries> postsOf(std::span<const ChatLine> lines, const core::Ref<OFUser>& theirs) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    for (size_t i = lines.size(); i > 0; --i) {
        core::Ref<messaging::OFForumPost> p = talk::post(i);
        if (!p) continue;
        p->author = lines[i - 1].theirs ? theirs : talk::localPlayer();
        p->body = lines[i - 1].body;
        page->addObject(p.get());
    }
    return page;
}

core::Ref<OFPaginatedSeries> postsInScripts() {
    static constexpr ChatLine kLines[] = {
        {true, "مرحبا آن! هل نتسابق الليلة على طريق الساحل؟"},
        {false, "Yes! Bring שרה too, she knows every bend"},
        {true, "שרה אומרת: בשמונה, ליד הגשר"},
        {false, "And สมชาย? He won last week"},
        {true, "سأسأله. خمس جولات، والخاسر يدفع ثمن الشاي"},
    };
    return postsOf(kLines, saraHaddad());
}

core::Ref<ui::ViewController> conversationInScripts() {
    core::Ref<OFConversationController> page = samplePage<OFConversationController>(&postsInScripts);
    page->setConversationId(std::string(talk::kConversationId));
    page->setConversationUser(saraHaddad().get());
    return page;
}

// Sara comes online, and Ann answers in Thai and Arabic letters.
void typeAnAnswerInScripts(ui::ViewController* page) {
    auto* shown = dynamic_cast<OFConversationController*>(page);
    if (!shown) return;
    shown->updateOnlineStatus(saraHaddad().get(), true);
    if (OFConversationMessageBoxController* bar = shown->messageBox()) {
        bar->messageField()->setText("สวัสดี สมชาย, see you سارة");
        bar->messageField()->becomeFirstResponder();
    }
}

// A conversation in Thai: Ann and Somchai, whose lines (no blanks between
// words) wrap between words in their bubbles.
core::Ref<OFUser> somchai() {
    return OFDashboardSamples::bannerPlayer(1005, "สมชาย ใจดี", 1880, "Varnotrek", false);
}

core::Ref<OFPaginatedSeries> postsInThai() {
    static constexpr ChatLine kLines[] = {
        {true, "สวัสดีแอนน์คืนนี้จะไปแข่งรถที่ถนนเลียบชายหาดไหม"},
        {false, "Sure! Eight o'clock at the bridge?"},
        {true, "ได้เลยผมจะชวนสมศรีไปด้วยเธอขับเร็วมากในโค้งหักศอก"},
        {false, "ดีมาก see you there"},
        {true, "คนแพ้ต้องเลี้ยงชาเย็นทุกคนนะครับ"},
    };
    return postsOf(kLines, somchai());
}

core::Ref<ui::ViewController> conversationInThai() {
    core::Ref<OFConversationController> page = samplePage<OFConversationController>(&postsInThai);
    page->setConversationId(std::string(talk::kConversationId));
    page->setConversationUser(somchai().get());
    return page;
}

// A conversation with a player of a long name: Maximiliane, whose full
// name takes most of a bubble's first line.
core::Ref<OFUser> maximiliane() {
    return OFDashboardSamples::bannerPlayer(1006, "Maximiliane Oberhauser-Lindqvist", 1920, "Varnotrek",
                                            false);
}

core::Ref<OFPaginatedSeries> postsWithALongName() {
    static constexpr ChatLine kLines[] = {
        {true, "Hi Ann! Are you racing the coast road tonight?"},
        {false, "Yes, at eight by the bridge"},
        {true, "Great, I'll bring Marta. Five laps, loser buys the tea"},
    };
    return postsOf(kLines, maximiliane());
}

core::Ref<ui::ViewController> conversationWithALongName() {
    core::Ref<OFConversationController> page = samplePage<OFConversationController>(&postsWithALongName);
    page->setConversationId(std::string(talk::kConversationId));
    page->setConversationUser(maximiliane().get());
    return page;
}

void maximilianeOnline(ui::ViewController* page) {
    if (auto* shown = dynamic_cast<OFConversationController*>(page))
        shown->updateOnlineStatus(maximiliane().get(), true);
}

// Somchai comes online.
void somchaiOnline(ui::ViewController* page) {
    if (auto* shown = dynamic_cast<OFConversationController*>(page))
        shown->updateOnlineStatus(somchai().get(), true);
}

}  // namespace

void registerMessagingScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-inbox",
                 "the inbox: Bo Lindqvist's conversation (2 unread) opened on its Delete row, Marta's, and "
                 "two starred threads (3 unread, one locked)",
                 [] { return menuSceneWithUi(messagingStack(&inboxList, &openFirstConversation)); });
    registry.add("dashboard-message-center",
                 "the Inbox tab's message center: Invitations, IM Conversations and Starred Forum Posts, "
                 "one unread in each",
                 [] { return menuSceneWithUi(messagingStack(&messageCenterWithUnread, nullptr)); });
    registry.add("dashboard-conversations",
                 "the IM conversations over the message center: Bo Lindqvist's (2 unread) and Marta's, the "
                 "compose button in the bar",
                 [] { return menuSceneWithUi(messagingStack(&messageCenter, &pushConversations)); });
    registry.add(
        "dashboard-starred-threads",
        "the starred threads over the message center: Coast road at dusk (3 unread) and the locked Rules",
        [] { return menuSceneWithUi(messagingStack(&messageCenter, &pushStarredThreads)); });
    registry.add("dashboard-starred-threads-empty",
                 "the starred threads of a player who has starred none: \"You haven't starred any forum "
                 "threads.\" over the empty list",
                 [] { return menuSceneWithUi(messagingStack(&messageCenter, &pushNoStarredThreads)); });
    registry.add("dashboard-conversation",
                 "a conversation: Ann's green bubbles on the left and Bo Lindqvist's grey ones on the right, "
                 "\"Bo Lindqvist is ONLINE\" at the bottom, an answer being typed with the keyboard up",
                 [] { return menuSceneWithUi(messagingStack(&conversation, &typeAnAnswer)); });
    registry.add(
        "dashboard-conversation-scripts",
        "a conversation in several scripts: Sara Haddad's Arabic and Hebrew lines right to left with "
        "joined letters, Ann's Latin ones with Hebrew and Thai names, an answer in Thai and Arabic "
        "being typed",
        [] { return menuSceneWithUi(messagingStack(&conversationInScripts, &typeAnAnswerInScripts)); });
    registry.add(
        "dashboard-conversation-long-name",
        "a conversation with Maximiliane Oberhauser-Lindqvist: her long name and each line's date "
        "atop her grey bubbles, Ann's green ones, and her online line with the name cut to keep "
        "\"is ONLINE\" whole",
        [] { return menuSceneWithUi(messagingStack(&conversationWithALongName, &maximilianeOnline)); });
    registry.add(
        "dashboard-conversation-thai",
        "a conversation in Thai: Somchai's long lines, written without blanks between words, wrapped "
        "between words in his bubbles, Ann's Latin and Thai answers, \"สมชาย ใจดี is ONLINE\"",
        [] { return menuSceneWithUi(messagingStack(&conversationInThai, &somchaiOnline)); });
}

}  // namespace app
