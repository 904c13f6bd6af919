#pragma once
// The stage every page is tested on: a client logged in to the local test
// server (clienttesting::LoggedInClient), the page's service registered in
// the client's service registry under its name (so the page finds it as it
// does in the game), the page classes registered for the controller loader
// with the dashboard's prefix and suffix, the game's bundle when the suite
// names one (VT_GAME_BUNDLE), and a dashboard stage: the headless driver, a
// shown window and a framed navigation stack (dashboardtesting::DashboardStage).
//
//   class Inbox : public pagestesting::PageStage {
//       void SetUp() override {
//           PageStage::SetUp();
//           registerService("OFSubscriptionService",
//                           messaging::OFSubscriptionService::make(*provider_, front_));
//       }
//   };
//   TEST_F(Inbox, …) {
//       show("Inbox");                 // made by name, as the dashboard makes it
//       ASSERT_TRUE(waitLoaded());
//       EXPECT_EQ(rowTexts()[0], "Bo | IM Conversation");
//   }
//
// Tear-down takes the stack down, then the registrations, then the client.
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFService.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/testing/DashboardStage.h"
#include "online/pages/OFPages.h"
#include "platform/core/Bundle.h"

namespace pagestesting {

class PageStage : public clienttesting::LoggedInClient {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
#ifdef VT_GAME_BUNDLE
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(VT_GAME_BUNDLE).get());
#endif
        OFControllerLoader::reset();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        OFPages::registerClasses();
        stage_ = std::make_unique<dashboardtesting::DashboardStage>();
    }
    void TearDown() override {
        stage_ = nullptr;
        for (auto& [name, registration] : services_)
            if (OFClientServices::registeredService(name) == registration.get())
                OFClientServices::registerService(name, nullptr);
        services_.clear();
        OFControllerLoader::reset();
        core::Bundle::setMainBundle(nullptr);
        LoggedInClient::TearDown();
    }

    // Registers `service` as the running service of that registry name
    // until the test ends.
    void registerService(const std::string& name, core::Ref<OFService> service) {
        auto registration = std::make_unique<RunningService>(std::move(service));
        OFClientServices::registerService(name, registration.get());
        services_.emplace_back(name, std::move(registration));
    }

    // The page the loader makes for `name`, shown (null, and a test
    // failure, when no page has that name).
    core::Ref<ui::ViewController> show(const std::string& name) {
        core::Ref<ui::ViewController> page = OFDashboard::loadController(name);
        EXPECT_NE(page, nullptr) << "no page is registered as " << name;
        if (page) stage_->show(page.get());
        return page;
    }
    void show(ui::ViewController* page) {
        stage_->show(page);
    }
    bool waitLoaded(double seconds = 20) {
        return stage_->waitLoaded(seconds);
    }
    std::vector<std::string> rowTexts(int section = 0) {
        return stage_->rowTexts(section);
    }
    void tapRow(int row, int section = 0) {
        stage_->tapRow(row, section);
    }
    bool screenshot(const std::string& path) {
        std::string error;
        const bool written = stage_->screenshot(path, &error);
        EXPECT_TRUE(written) << path << ": " << error;
        return written;
    }
    dashboardtesting::DashboardStage& stage() {
        return *stage_;
    }

private:
    // A service already made, answered as the running one.
    class RunningService final : public OFServiceLifecycle {
    public:
        explicit RunningService(core::Ref<OFService> service) : service_(std::move(service)) {}
        void initializeService() override {}
        void shutdownService() override {}
        OFService* instance() override { return service_.get(); }

    private:
        core::Ref<OFService> service_;
    };

    std::unique_ptr<dashboardtesting::DashboardStage> stage_;
    std::vector<std::pair<std::string, std::unique_ptr<RunningService>>> services_;
};

}  // namespace pagestesting
