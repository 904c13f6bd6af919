#pragma once
// Choosing where the local player's profile picture comes from
// ("SelectProfilePicture", title "Change Profile Picture"): the player's
// credentials from the server (GET profile_picture) as "ProfilePicture"
// rows (OFProfilePictureCell), then the default-icon row, always last; the
// current source carries the check mark. A tap:
//   - a network not linked: its login form by name, linking
//     (addingAdditionalCredential); the list comes again, then every picture
//     is refreshed, when the page shows again;
//   - the own picture ("Choose your own!"): the picture library (no camera:
//     ImagePicker), over the dashboard, or on a large screen in a popover
//     pointing at the row's network picture (a touch outside, or the
//     dashboard turning to another orientation, closes it and the picker
//     goes, nothing chosen); a picked picture (its edited
//     square, else the original)
//     is uploaded as a 50 × 50 upright JPEG of its largest centred square
//     (SquarePicture.h; a large JPEG is decoded reduced, to no less than
//     100 px on its shorter side), then the own picture is waited for;
//   - a linked network: it becomes the source (POST profile_picture/select),
//     the player's picture follows it;
//   - the default icon: an upload without a picture, then the own picture
//     is waited for.
// A failed choice or upload: "Oops! There was a problem" / "…save your
// change…"; the player's picture is unchanged.
//
// Refresh (the refresh button: every linked picture; an upload: the own
// one): POST profile_picture/refresh, then the list until every awaited
// picture's "profile_picture_updated_at" has changed, at most 3 downloads
// kRefreshInterval apart (a timer on the main loop that holds the page
// weakly), else the list as it came and "…refresh your profile
// pictures…". The refresh button is disabled exactly while a refresh runs.
// What is awaited is kept by value (type and stamp) and dropped whenever
// the table is given new records, so no reference into old records lives on.
//
// Services: the client's running credential service, looked up when the
// view loads (setService gives another). The picture folder is the
// player's pictures folder unless setPictureFolder names another (tests).
// Ownership: the page owns its picker while it shows and its timer. Main
// thread only.
#include <optional>
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/users/OFCredentials.h"
#include "online/services/users/OFUsersCredentialService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/pickers/ImagePicker.h"
#include "platform/ui/popover/Popover.h"

// One credential's row: its picture, the network's button picture or a
// text, and the check mark on the current source.
class OFProfilePictureCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ProfilePicture";
    static constexpr const char* kOwnPictureText = "Choose your own!";
    static constexpr const char* kDefaultIconText = "Default Ruzez Icon";
    static constexpr const char* kUnknownPicture = "OFUnknownProfilePicture.png";
    static constexpr const char* kCheckmarkPicture = "OFCheckBoxSelected.png";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    // `record` is an OFUsersCredential shown for the local player.
    void onResourceChanged(core::Object* record) override;

    // Whether `credential` is `user`'s current picture source.
    static bool isCurrentSource(const OFUsersCredential& credential, const OFUser& user);

    OFImageView* profilePictureView() const { return m_profilePictureView.get(); }
    ui::ImageView* credentialImageView() const { return m_credentialImageView.get(); }
    ui::Label* credentialTextLabel() const { return m_credentialTextLabel.get(); }
    ui::ImageView* checkmark() const { return m_checkmark.get(); }

private:
    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<ui::ImageView> m_credentialImageView;
    core::Ref<ui::Label> m_credentialTextLabel;
    core::Ref<ui::ImageView> m_checkmark;
};

class OFSelectProfilePictureController : public OFTableSequenceControllerHelper,
                                         public ui::ImagePickerDelegate,
                                         public ui::PopoverDelegate {
public:
    static constexpr const char* kName = "SelectProfilePicture";
    static constexpr const char* kTitle = "Change Profile Picture";
    static constexpr const char* kHeaderViewName = "SelectProfilePictureHeader";
    static constexpr const char* kErrorTitle = "Oops! There was a problem";
    static constexpr const char* kSaveFailedMessage =
        "Something went wrong and we weren't able to save your change. Please try again later.";
    static constexpr const char* kRefreshFailedMessage =
        "Something went wrong and we weren't able to refresh your profile pictures. Please try again later.";
    static constexpr double kRefreshInterval = 3.0;
    static constexpr int kMaxDownloadsPerRefresh = 3;
    static constexpr int kUploadSide = 50;
    static constexpr float kUploadQuality = 0.7f;
    // Refresh masks: which linked pictures a refresh waits for.
    static constexpr int kFanbasePicture = 1, kTwitterPicture = 2, kOwnPicture = 4;
    static constexpr int kAllPictures = kFanbasePicture | kTwitterPicture | kOwnPicture;

    // Registers the page and its cell.
    static void registerClasses(ui::ClassRegistry& registry);

    OFUsersCredentialService* service() const override { return m_service.get(); }
    void setService(OFUsersCredentialService* service) { m_service = core::keepAlive(service); }
    void setPictureFolder(std::string folder) { m_pictureFolder = std::move(folder); }

    ui::BarButtonItem* refreshButton() const { return m_refreshButton.get(); }
    int refreshCount() const { return m_refreshCount; }
    // True while the next download of a refresh waits for its interval.
    bool isWaitingToRedownload() const { return m_redownloadTimer != nullptr; }
    // The picker while it shows; null otherwise.
    ui::ImagePicker* imagePicker() const { return m_picker.get(); }
    // The popover holding the picker on a large screen while it shows.
    ui::Popover* imagePickerPopoverController() const { return m_pickerPopover.get(); }

    // The refresh button's action (every picture) and a refresh with a mask.
    void clickedRefresh();
    void refreshProfilePictures(int mask);
    // Uploads `image` as the player's own picture (the square JPEG).
    void imageSelected(ui::Image* image);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    bool allowPagination() override { return false; }
    std::string noDataFoundMessage() override { return ""; }
    std::optional<std::string> tableHeaderViewName() override { return std::string(kHeaderViewName); }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;

    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePicker* picker,
                                                            const ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePicker* picker) override;
    // A touch outside closed the picker's popover: the picker goes too.
    void popoverControllerDidDismissPopover(ui::Popover* popover) override;

protected:
    OFSelectProfilePictureController() = default;

private:
    // A picture being waited for: its credential type and the stamp it had.
    struct AwaitedPicture {
        std::string type;
        std::string updatedAt;
    };

    // Over the dashboard, or in a popover at `row`'s network picture on a
    // large screen.
    void presentImagePicker(const ui::IndexPath& row);
    void hideImagePicker();
    // The dashboard turned: a changed orientation closes the picker's popover.
    void orientationDidChange(core::Notification* note);
    void selectSourceSucceeded(core::Object* result, core::Object* credential);
    void selectSourceFailed(core::Object*, core::Object*);
    void uploadSucceeded(core::Object*, core::Object*);
    void refreshRequested(core::Object*, core::Object*);
    void redownloadCredentials();
    void refreshSucceeded(core::Object* result, core::Object*);
    void refreshFailed(core::Object*, core::Object*);
    void showCredentials(OFPaginatedSeries* series);
    void finishRefresh();
    bool awaitingAny() const;

    core::Ref<OFUsersCredentialService> m_service;
    core::Ref<ui::BarButtonItem> m_refreshButton;
    core::Ref<ui::ImagePicker> m_picker;
    core::Weak<ui::ViewController> m_pickerPresenter;
    core::Ref<ui::Popover> m_pickerPopover;
    core::Ref<core::Object> m_orientationObserver;  // from the view's load on
    core::Ref<core::Timer> m_redownloadTimer;
    std::optional<std::string> m_pictureFolder;
    std::optional<AwaitedPicture> m_fanbaseWaitingForUpdate;
    std::optional<AwaitedPicture> m_twitterWaitingForUpdate;
    std::optional<AwaitedPicture> m_httpBasicWaitingForUpdate;
    int m_refreshCount = 0;
    bool m_redownloadOnNextAppear = false;
    bool m_refreshOnNextRedownload = false;
};
