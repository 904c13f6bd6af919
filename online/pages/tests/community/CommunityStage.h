#pragma once
// The community suite's stage: the page stage with the forum service
// running, nested players decoded as OFUser records, the game's client
// application id ("1"), and
// helpers to settle animated pushes and read alerts. Main thread only.
#include <gtest/gtest.h>

#include <string>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFUser.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/messaging/OFChatServices.h"
#include "online/messaging/OFForumService.h"
#include "online/pages/testing/PageStage.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace communitytesting {

class CommunityStage : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        OFUserRecord::install(&OFUser::kClass);  // nested players decode as the running client's do
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::string("1"));
        m_forums = registerRunning(messaging::OFForumService::make(parts()));
    }
    void TearDown() override {
        dismissAlerts();
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::nullopt);
        PageStage::TearDown();
    }
    // Lets pushes and pops (animated) run their course on the stage's clock.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            stage().driver().advance(0.1);
            stage().driver().frame();
        }
    }
    // Waits for the top page to be of class Page and loaded.
    template <class Page>
    Page* waitForPage() {
        stage().waitUntil([this] {
            settle();
            return dynamic_cast<Page*>(stage().page()) != nullptr;
        });
        auto* page = dynamic_cast<Page*>(stage().page());
        if (page) {
            EXPECT_TRUE(waitLoaded());
        }
        return page;
    }
    // Waits until the chat room says what it shows with no lines: its first
    // poll's answer, which comes after the page (the room shows no loading
    // indicator while it polls).
    static bool waitForEmptyMessage(const OFTableControllerHelper& page) {
        return dashboardtesting::DashboardStage::waitUntil(
            [&] { return page.emptyDataSetMessage().has_value(); });
    }
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // "title / message" of the alert on top; empty with none.
    static std::string alertText() {
        ui::AlertView* alert = shownAlert();
        return alert ? alert->title() + " / " + alert->message() : std::string();
    }
    static void dismissAlerts() {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet))
                alert->dismissWithClickedButtonIndex(0, false);
    }

    core::Ref<messaging::OFForumService> m_forums;
};

}  // namespace communitytesting
