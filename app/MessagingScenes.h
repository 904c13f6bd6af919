#pragma once
// The inbox and a conversation in a framed page stack over the game's menu,
// answering from the messaging sample records (no server), as the local
// player Ann: "dashboard-inbox" (two conversations and two starred threads,
// Bo's conversation opened on its Delete row), "dashboard-message-center"
// (the Inbox tab's three rows with their unread badges),
// "dashboard-conversations" (the conversations alone, over the message
// center), "dashboard-starred-threads" (the starred threads alone, over the
// message center) and "dashboard-conversation" (Ann and Bo Lindqvist's
// bubbles on both sides, Bo's online line, a message being typed with the
// keyboard up), "dashboard-conversation-scripts" (the same with Sara
// Haddad, in Arabic, Hebrew, Thai and Latin letters) and
// "dashboard-conversation-thai" (Somchai's Thai lines wrapped between
// words).
#include "app/SceneRegistry.h"

namespace app {

void registerMessagingScenes(SceneRegistry& registry);

}  // namespace app
