#pragma once
// Recorders of the front object's outward calls for the client's tests: the
// banners it asks for, the approval question, and the game's delegate.
#include <string>
#include <vector>

#include "online/client/front/ZaruZudiv.h"

namespace clienttesting {

class RecordingBanners : public OFBannerPresenter {
public:
    void showBackgroundNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                              const std::string& imageName) override {
        texts.push_back(notice.notificationText());
        types.push_back(type);
        statuses.push_back(status);
        images.push_back(imageName);
    }
    void clear() {
        texts.clear();
        types.clear();
        statuses.clear();
        images.clear();
    }
    std::vector<std::string> texts;
    std::vector<int> types;
    std::vector<OFNotificationStatus> statuses;
    std::vector<std::string> images;
};

class RecordingApproval : public OFApprovalPresenter {
public:
    void presentApprovalQuestion() override { ++asked; }
    // With confirmsAccount the account confirmation is "shown": its
    // completion is kept, and the front sends nothing itself.
    bool presentAccountConfirmation(const OFDelegate& complete) override {
        if (!confirmsAccount) return false;
        accountComplete = complete;
        return true;
    }
    int asked = 0;
    bool confirmsAccount = false;
    OFDelegate accountComplete;
};

class RecordingGame : public ZaruZudivDelegate {
public:
    void userLoggedIn(const std::string& id) override { calls.push_back("online:" + id); }
    void offlineUserLoggedIn(const std::string& id) override { calls.push_back("offline:" + id); }
    void userLoggedOut(const std::string& id) override { calls.push_back("out:" + id); }
    bool showCustomZaruZudivApprovalScreen() override { return customApproval; }
    std::vector<std::string> calls;
    bool customApproval = false;
};

}  // namespace clienttesting
