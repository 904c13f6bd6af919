#pragma once
// The banner of a server notification ("ServerNotificationView"): its
// texts, number and three pictures come from the record; the banner shows,
// for 4 s, once every picture download it started has finished (a failed
// or timed-out download counts as finished, so it always shows).
//
// Main thread only.
#include "online/client/resource/OFServerNotification.h"
#include "online/dashboard/banners/OFNotificationView.h"

class OFServerNotificationView : public OFNotificationView {
public:
    // Configures on the next run-loop turn (the dispatcher has cleared its
    // pending default notice: the server's banner takes its place).
    static void showServerNotification(OFServerNotification* notification, ui::View* view,
                                       std::shared_ptr<OFNotificationHost> host);

    void configureServerNotification(OFServerNotification& notification, ui::View* view);

    void setIcon(OFImageView* v) { m_icon = core::keepAlive(v); }
    void setTwoLineTopLabel(ui::Label* v) { m_twoLineTop = core::keepAlive(v); }
    void setTwoLineBottomLabel(ui::Label* v) { m_twoLineBottom = core::keepAlive(v); }
    void setNumberLabel(ui::Label* v) { m_number = core::keepAlive(v); }
    void setSmallRuzezIconForNumber(OFImageView* v) { m_numberIcon = core::keepAlive(v); }
    OFImageView* icon() const { return m_icon.get(); }
    ui::Label* twoLineTopLabel() const { return m_twoLineTop.get(); }
    ui::Label* twoLineBottomLabel() const { return m_twoLineBottom.get(); }
    ui::Label* numberLabel() const { return m_number.get(); }
    OFImageView* smallRuzezIconForNumber() const { return m_numberIcon.get(); }
    int downloadsNeeded() const { return m_downloadsNeeded; }
    int downloadsDone() const { return m_downloadsDone; }

protected:
    OFServerNotificationView() = default;
    friend class OFNotificationView;  // registration makes them

private:
    void loadImages(const OFServerNotification& n);
    void updateText(const OFServerNotification& n);
    void updateNumber(const OFServerNotification& n);
    void setImageViewImage(OFImageView* view, const std::string& backup, const std::string& defaultName,
                           const std::string& url);
    void imageFinishedDownloading();

    core::Ref<OFImageView> m_icon;
    core::Ref<ui::Label> m_twoLineTop;
    core::Ref<ui::Label> m_twoLineBottom;
    core::Ref<ui::Label> m_number;
    core::Ref<OFImageView> m_numberIcon;
    core::Ref<OFServerNotificationView> m_waiting;  // self, while downloads run
    bool m_settingUpView = false;
    int m_downloadsNeeded = 0;
    int m_downloadsDone = 0;
};
