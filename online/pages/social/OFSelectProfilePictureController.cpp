// Sections: the row · registration and loading · choosing · the picker and the upload · refreshing
#include "online/pages/social/OFSelectProfilePictureController.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFOrientationChange.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/pages/social/OFKnownCredentials.h"
#include "platform/core/Log.h"
#include "platform/gfx/SquarePicture.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

// Keeps the local player's changed record as the client's.
void saveLocalPlayer(OFUser& user) {
    // The callers change the record in place first; this hands that same record back to the
    // client. Without a current client nothing is passed on.
    if (OFClientContext* context = OFClientContext::current()) context->setLocalUser(&user);
}

void showProblem(const char* message) {
    // A null alert is tolerated: the message is then dropped, and the caller carries on as if it
    // had been shown.
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
            OFSelectProfilePictureController::kErrorTitle, message, nullptr, "Ok", {}))
        alert->show();
}

// The records of the table's first section (empty before the first load).
std::vector<OFUsersCredential*> firstSectionCredentials(const OFTableControllerHelper::Sections& sections) {
    // The pointers are borrowed from the page's records and own nothing. They hold only until the
    // table is given new records, so a caller has to copy what it wants to keep, as
    // refreshProfilePictures does.
    std::vector<OFUsersCredential*> credentials;
    if (sections.empty() || !sections.front()->page) return credentials;
    for (const auto& record : sections.front()->page->objects())
        if (auto* credential = dynamic_cast<OFUsersCredential*>(record.get()))
            credentials.push_back(credential);
    return credentials;
}

}  // namespace

// --- the row ------------------------------------------------------------------------------------

bool OFProfilePictureCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 64));
    ui::View* content = contentView();
    // The parts share the vertical middle of the 64 point row: 8 + 48 / 2, 14 + 36 / 2, 20 + 24 /
    // 2 and 21 + 22 / 2 all give 32. Moving one part alone breaks that alignment.
    m_profilePictureView = OFPageViews::addPicture(content, gfx::makeRect(10, 8, 48, 48));
    m_credentialImageView = OFPageViews::addIcon(content, gfx::makeRect(70, 14, 180, 36));
    // The label lies over the same area as the button picture (68 to 298 against 70 to 250). That
    // works because onResourceChanged shows exactly one of the two.
    m_credentialTextLabel =
        OFPageViews::addLabel(content, gfx::makeRect(68, 20, 230, 24), 15, true, OFPageViews::kRowText);
    m_checkmark = OFPageViews::addIcon(content, gfx::makeRect(260, 21, 22, 22));
    // The check mark's picture is set once here; onResourceChanged only hides or shows the view.
    OFPageViews::showBundleImage(m_checkmark.get(), kCheckmarkPicture);
    return true;
}

// The source "Upload" covers two rows, told apart by the player's picture URL. With a URL, the own
// picture's row is current and the typeless default row is not; with an empty URL it is the other
// way round. Any source other than the three names marks no row.
bool OFProfilePictureCell::isCurrentSource(const OFUsersCredential& c, const OFUser& u) {
    const std::string source = u.profilePictureSource();
    const bool noPicture = u.profilePictureUrl().empty();
    if (source == "TwitterCredential") return c.isTwitter();
    if (source == "FbauthCredential") return c.isFanbase();
    if (source != "Upload") return false;
    return c.isHttpBasic() ? !noPicture : c.credentialType().empty() && noPicture;
}

// A row can be used again for another record, so each part is set in both directions here: hidden
// or shown, picture or none, accessory or none. A new property has to be reset in the same way, or
// it carries over from the row's last record.
void OFProfilePictureCell::onResourceChanged(core::Object* record) {
    auto* credential = dynamic_cast<OFUsersCredential*>(record);
    if (!credential) return;
    const core::Ref<OFUser> local = OFClientContext::currentLocalUser();
    // Without a local player no row is marked.
    m_checkmark->setHidden(!(local && isCurrentSource(*credential, *local)));

    const std::string url = credential->credentialProfilePictureUrl();
    m_profilePictureView->setUseFanbaseOverlay(!url.empty() && credential->isFanbase());
    // Only a credential that has a type but no picture URL gets the unknown picture. A Twitter
    // credential with an empty URL goes to the other branch, while the typeless default row, also
    // with an empty URL, keeps the local player's default picture.
    if (!url.empty() || credential->credentialType().empty()) {
        m_profilePictureView->useLocalPlayerProfilePictureDefault();
        m_profilePictureView->setImageUrl(url);
    } else {
        m_profilePictureView->setDefaultImageNamed(kUnknownPicture);
        m_profilePictureView->setImageUrl("");
    }

    // Cleared first, because the branches below set an indicator only where a tap leads on to
    // another screen; a linked network and the default row rely on this line.
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    const std::string type = credential->credentialType();
    const std::optional<std::string> image = OFKnownCredentials::image(type);
    // A bundle without the network's button picture shows the network's name.
    const core::Ref<ui::Image> picture = image ? ui::Image::named(*image) : nullptr;
    m_credentialImageView->setHidden(!picture);
    m_credentialTextLabel->setHidden(bool(picture));
    m_credentialImageView->setImage(picture.get());
    if (image) {
        // The text is needed only when the label is visible. A type without a display name is
        // shown as the type string itself.
        if (!picture)
            m_credentialTextLabel->setText(
                OFUsersCredential::getDisplayNameForCredentialType(type).value_or(type));
        // The indicator matches onCellWasClicked, where an unlinked network opens its login form
        // and a linked one is selected on the spot.
        if (!credential->isLinked()) setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else if (credential->isHttpBasic()) {
        m_credentialTextLabel->setText(kOwnPictureText);
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        m_credentialTextLabel->setText(kDefaultIconText);
    }
}

// --- registration and loading -------------------------------------------------------------------

void OFSelectProfilePictureController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFProfilePictureCell, ui::TableViewCell>("OFProfilePictureCell");
    registry.add<OFSelectProfilePictureController, ui::TableViewController>(
        "OFSelectProfilePictureController",
        [] { return core::Ref<OFSelectProfilePictureController>(new OFSelectProfilePictureController); });
}

void OFSelectProfilePictureController::viewDidLoad() {
    setTitle(kTitle);
    // A service given earlier through setService is kept. The lookup comes before the base class's
    // viewDidLoad, so a list request made from there through doIndexAction finds the service in
    // place.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFUsersCredentialService>());
    OFTableSequenceControllerHelper::viewDidLoad();
    m_refreshButton = ui::BarButtonItem::itemWithSystemItem(
        ui::BarButtonSystemItem::Refresh, this,
        CORE_SELECTOR(OFSelectProfilePictureController, clickedRefresh));
    navigationItem()->setRightBarButtonItem(m_refreshButton.get());
    // The block holds the page weakly, so the observer does not keep it alive, and a notification
    // that arrives after the page is gone does nothing.
    const core::Weak<OFSelectProfilePictureController> weak(this);
    m_orientationObserver = core::NotificationCenter::defaultCenter().addObserverForName(
        OFNSNotificationDashboardOrientationChanged, nullptr, [weak](core::Notification* note) {
            if (core::Ref<OFSelectProfilePictureController> page = weak.lock())
                page->orientationDidChange(note);
        });
}

// Handles the return from a login form. onCellWasClicked raised the flag, and it is lowered before
// the download so that one visit to the form causes one reload. The second flag tells
// refreshSucceeded to show the new list and then start a full refresh, instead of treating the
// answer as part of a running one.
void OFSelectProfilePictureController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    if (!m_redownloadOnNextAppear) return;
    m_redownloadOnNextAppear = false;
    m_refreshOnNextRedownload = true;
    redownloadCredentials();
}

void OFSelectProfilePictureController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUsersCredential>(OFProfilePictureCell::kCellName);
}

void OFSelectProfilePictureController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    if (!m_service) {
        core::log("OFSelectProfilePictureController: no credential service is running");
        // The failure is reported even though no request was made, so the caller is not left
        // waiting for an answer.
        failure.invoke(nullptr);
        return;
    }
    m_service->getProfilePictureCredentialsForLocalUser(success, failure);
}

// The default icon's row (a credential without a type) is always last.
void OFSelectProfilePictureController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    if (series) series->addObject(OFUsersCredential::credential().get());
}

void OFSelectProfilePictureController::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // Whatever was awaited pointed at the records going now.
    m_fanbaseWaitingForUpdate.reset();
    m_twitterWaitingForUpdate.reset();
    m_httpBasicWaitingForUpdate.reset();
    OFTableSequenceControllerHelper::onDataLoaded(series, incremental);
}

// The header takes the page's width (the wrapped view's inside a frame).
void OFSelectProfilePictureController::onTableHeaderCreated(ui::ViewController*) {
    ui::View* header = tableHeaderView();
    if (!header) return;
    ui::View* page = view();
    // Inside a frame the page's own view is the wrapper, whose width may differ from that of the
    // content it wraps. The wrapped view is therefore measured when there is one.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(page); wrapper && wrapper->wrappedView())
        page = wrapper->wrappedView();
    gfx::Rect frame = header->frame();
    // Only the width is replaced; the header keeps its position and height.
    frame.size.width = page->frame().size.width;
    header->setFrame(frame);
}

// --- choosing -----------------------------------------------------------------------------------

void OFSelectProfilePictureController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* credential = dynamic_cast<OFUsersCredential*>(record);
    if (!credential) return;
    // Only the two networks need linking. The own picture and the default icon skip this test
    // whatever their linked state is.
    if ((credential->isFanbase() || credential->isTwitter()) && !credential->isLinked()) {
        // Raised before the form is pushed, so that viewDidAppear finds it when the player comes
        // back.
        m_redownloadOnNextAppear = true;
        const std::optional<std::string> form = OFKnownCredentials::formName(credential->credentialType());
        core::Ref<ui::ViewController> login = form ? OFControllerLoader::loadWithParamsDictionary(
                                                         *form, {{"addingAdditionalCredential", "true"}})
                                                   : nullptr;
        if (login && navigationController())
            navigationController()->pushViewController(login.get(), true);
        else
            core::log("OFSelectProfilePictureController: no page links %s",
                      credential->credentialType().c_str());
        return;
    }
    // One failure path serves both requests below and the case without a service:
    // selectSourceFailed hides the loading screen and shows the message.
    const OFDelegate failed(this, CORE_SELECTOR(OFSelectProfilePictureController, selectSourceFailed));
    // Tested before the service, because picking a picture needs none; imageSelected checks for it
    // once there is something to send.
    if (credential->isHttpBasic()) {
        presentImagePicker(path);
    } else if (!m_service) {
        failed.invoke(nullptr);
    } else if (!credential->credentialType().empty()) {
        showLoadingScreen();
        // The tapped credential travels with the success delegate and comes back as the second
        // argument of selectSourceSucceeded, which takes the new picture URL from it and not from
        // the server's answer.
        m_service->selectProfilePictureSourceForLocalUser(
            credential->credentialType(),
            OFDelegate(this, CORE_SELECTOR(OFSelectProfilePictureController, selectSourceSucceeded),
                       credential),
            failed);
    } else {
        showLoadingScreen();
        // The empty byte list is the upload without a picture. It shares uploadSucceeded with a
        // picked picture, so both end in the same wait for the own picture.
        m_service->uploadProfilePictureLocalUser(
            {}, OFDelegate(this, CORE_SELECTOR(OFSelectProfilePictureController, uploadSucceeded)), failed);
    }
    if (ui::TableView* table = tableView()) table->deselectRowAtIndexPath(path, true);
}

void OFSelectProfilePictureController::selectSourceSucceeded(core::Object*, core::Object* chosen) {
    auto* credential = dynamic_cast<OFUsersCredential*>(chosen);
    const core::Ref<OFUser> local = OFClientContext::currentLocalUser();
    if (credential && local) {
        // The three flags tell the player's record which kind of source the URL belongs to, in the
        // order Fanbase, Twitter, own picture. refreshSucceeded passes false, false, true for the
        // own one.
        local->changeProfilePictureUrl(credential->credentialProfilePictureUrl(), credential->isFanbase(),
                                       credential->isTwitter(), credential->isHttpBasic());
        saveLocalPlayer(*local);
    }
    // The rows are filled again so that the check mark moves: isCurrentSource reads the player's
    // record, which has to be changed before this call.
    if (ui::TableView* table = tableView()) table->reloadData();
    hideLoadingScreen();
}

// Nothing has to be undone here, since the player's record is written only after a request has
// succeeded.
void OFSelectProfilePictureController::selectSourceFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    showProblem(kSaveFailedMessage);
}

void OFSelectProfilePictureController::uploadSucceeded(core::Object*, core::Object*) {
    // With only the own picture in the mask no network is awaited, and that lets refreshSucceeded
    // copy the new URL into the player's record.
    refreshProfilePictures(kOwnPicture);
}

// --- the picker and the upload ------------------------------------------------------------------

// No camera here: straight to the picture library.
void OFSelectProfilePictureController::presentImagePicker(const ui::IndexPath& row) {
    m_picker = m_pictureFolder ? ui::ImagePicker::imagePickerWithFolder(*m_pictureFolder)
                               : ui::ImagePicker::imagePicker();
    m_picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    m_picker->setAllowsEditing(true);
    // Only a 50 × 50 square goes up: a large photo need not be decoded whole.
    m_picker->setMinimumPictureSide(gfx::squareSourceSide(kUploadSide));
    m_picker->setImagePickerDelegate(this);
    if (OFDashboardDevice::isLargeScreen()) {
        // There may be no table or no cell of this class for the row. The anchor is then null and
        // the picker is presented over the dashboard instead.
        auto* cell = tableView()
                         ? dynamic_cast<OFProfilePictureCell*>(tableView()->cellForRowAtIndexPath(row))
                         : nullptr;
        // On the own picture's row this view is normally hidden behind the text, but its frame
        // still marks the place the popover points at.
        ui::View* anchor = cell ? cell->credentialImageView() : nullptr;
        core::Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(m_picker.get());
        popover->setDelegate(this);
        // The frame is expressed in the superview's coordinates, so the superview is passed as the
        // view the rectangle belongs to.
        if (anchor && anchor->superview() &&
            popover->presentPopoverFromRect(anchor->frame(), anchor->superview(), ui::kPopoverArrowAny,
                                            true)) {
            // Kept only after it was really presented. hideImagePicker and orientationDidChange
            // take a set m_pickerPopover to mean that the picker is in a popover and not modal.
            m_pickerPopover = popover;
            return;
        }
        core::log(
            "OFSelectProfilePictureController: the picker's popover could not be shown; it comes over "
            "the dashboard");
    }
    ui::ViewController* presenter = OFDashboard::getRootController();
    if (!presenter) presenter = navigationController();
    if (!presenter) return;
    // The presenter is not owned by the page. It is remembered so that hideImagePicker dismisses
    // through the same controller that presented, even if the dashboard's root has changed since.
    m_pickerPresenter = core::Weak<ui::ViewController>(presenter);
    presenter->presentModalViewController(m_picker.get(), true);
}

// Closes the picker whichever way it was presented. Both references are moved into locals first:
// the objects live until the dismissal is done, while the page already counts as having no picker.
// A dismissal report for that popover then no longer matches m_pickerPopover and is ignored.
void OFSelectProfilePictureController::hideImagePicker() {
    core::Ref<ui::ImagePicker> picker = std::move(m_picker);
    if (core::Ref<ui::Popover> popover = std::move(m_pickerPopover)) {
        popover->dismissPopoverAnimated(true);
        return;
    }
    core::Ref<ui::ViewController> presenter = m_pickerPresenter.lock();
    m_pickerPresenter = {};
    // The presenter may be showing something else by now. Dismissing without this comparison could
    // close a screen that is not the picker.
    if (picker && presenter && presenter->modalViewController() == picker.get())
        presenter->dismissModalViewControllerAnimated(true);
}

void OFSelectProfilePictureController::orientationDidChange(core::Notification* note) {
    const auto change = OFOrientationChange::of(note);
    // Only a popover is closed, since it points at a place in the old layout; a modal picker
    // stays. A notification that yields no change, or one with equal orientations, does nothing.
    if (m_pickerPopover && change && change->newOrientation != change->oldOrientation) hideImagePicker();
}

void OFSelectProfilePictureController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePicker*, const ui::PickedMedia& media) {
    // The picker goes first, so that the loading screen or the problem message from imageSelected
    // does not compete with it.
    hideImagePicker();
    // The edited picture wins over the original. If both are missing, imageSelected receives null
    // and reports the problem.
    imageSelected(media.editedImage ? media.editedImage.get() : media.originalImage.get());
}

void OFSelectProfilePictureController::imagePickerControllerDidCancel(ui::ImagePicker*) {
    hideImagePicker();
}

void OFSelectProfilePictureController::popoverControllerDidDismissPopover(ui::Popover* popover) {
    // Ignores a report about any popover other than the one in use, including one hideImagePicker
    // has already let go.
    if (popover != m_pickerPopover.get()) return;
    m_pickerPopover = nullptr;  // already gone: nothing to dismiss
    m_picker = nullptr;
}

void OFSelectProfilePictureController::imageSelected(ui::Image* image) {
    std::vector<uint8_t> jpeg;
    std::string error;
    // The tests run from left to right, so the pixels are read only from an existing image and
    // encoded only when present. A 400 × 300 picture gives its middle 300 × 300, scaled to 50 ×
    // 50.
    if (!image || !image->pixels() ||
        !gfx::encodeCentredSquareJpeg(*image->pixels(), kUploadSide, kUploadQuality, &jpeg, &error)) {
        core::log("OFSelectProfilePictureController: the picture cannot be made a profile picture (%s)",
                  image ? error.c_str() : "no picture");
        showProblem(kSaveFailedMessage);
        return;
    }
    const OFDelegate failed(this, CORE_SELECTOR(OFSelectProfilePictureController, selectSourceFailed));
    if (!m_service) {
        failed.invoke(nullptr);
        return;
    }
    // The loading screen stays up through a successful upload and the refresh after it, until
    // finishRefresh; a failed upload hides it in selectSourceFailed.
    showLoadingScreen();
    m_service->uploadProfilePictureLocalUser(
        jpeg, OFDelegate(this, CORE_SELECTOR(OFSelectProfilePictureController, uploadSucceeded)), failed);
}

// --- refreshing ---------------------------------------------------------------------------------

void OFSelectProfilePictureController::clickedRefresh() {
    refreshProfilePictures(kAllPictures);
}

// Starts a refresh in a fixed order: note the present stamps, ask the server to update, then
// download the list until the stamps differ. Stamps noted after the request could already be the
// new ones, and the wait would never see a change. The mask adds up bits: 4 waits for the own
// picture alone, 7 for all three.
void OFSelectProfilePictureController::refreshProfilePictures(int mask) {
    // redownloadCredentials counts up before each download, so the first one of this refresh is
    // number 1.
    m_refreshCount = 0;
    if (m_refreshButton) m_refreshButton->setEnabled(false);
    // Cleared first, so that a picture awaited earlier but outside this mask does not hold up the
    // new refresh.
    m_fanbaseWaitingForUpdate.reset();
    m_twitterWaitingForUpdate.reset();
    m_httpBasicWaitingForUpdate.reset();
    // The old stamps come from the records in the table. Before the first load there are none, so
    // nothing is awaited and the first download already ends the refresh.
    for (const OFUsersCredential* credential : firstSectionCredentials(sections())) {
        const AwaitedPicture awaited{credential->credentialType(), credential->profilePictureUpdatedAt()};
        // An unlinked network is left out even when the mask names it. The own picture has no such
        // condition, only its bit in the mask.
        if (credential->isFanbase() && credential->isLinked() && (mask & kFanbasePicture))
            m_fanbaseWaitingForUpdate = awaited;
        else if (credential->isTwitter() && credential->isLinked() && (mask & kTwitterPicture))
            m_twitterWaitingForUpdate = awaited;
        else if (credential->isHttpBasic() && (mask & kOwnPicture))
            m_httpBasicWaitingForUpdate = awaited;
    }
    showLoadingScreen();
    const OFDelegate failed(this, CORE_SELECTOR(OFSelectProfilePictureController, refreshFailed));
    if (!m_service) {
        // The failure path also enables the button and hides the loading screen, undoing what was
        // set above.
        failed.invoke(nullptr);
        return;
    }
    m_service->requestProfilePictureUpdateForLocalUser(
        OFDelegate(this, CORE_SELECTOR(OFSelectProfilePictureController, refreshRequested)), failed);
}

void OFSelectProfilePictureController::refreshRequested(core::Object*, core::Object*) {
    // The first download follows the accepted request at once; the interval applies only between
    // later ones.
    redownloadCredentials();
}

void OFSelectProfilePictureController::redownloadCredentials() {
    // Dropped as the download starts, so isWaitingToRedownload is true only during the pause
    // between two downloads.
    m_redownloadTimer = nullptr;
    ++m_refreshCount;
    const OFDelegate failed(this, CORE_SELECTOR(OFSelectProfilePictureController, refreshFailed));
    if (!m_service) {
        failed.invoke(nullptr);
        return;
    }
    // A download that fails ends the refresh through refreshFailed. Further attempts are made only
    // when a list arrived but a stamp in it was still old.
    m_service->getProfilePictureCredentialsForLocalUser(
        OFDelegate(this, CORE_SELECTOR(OFSelectProfilePictureController, refreshSucceeded)), failed);
}

bool OFSelectProfilePictureController::awaitingAny() const {
    return m_fanbaseWaitingForUpdate || m_twitterWaitingForUpdate || m_httpBasicWaitingForUpdate;
}

void OFSelectProfilePictureController::showCredentials(OFPaginatedSeries* series) {
    // The false asks for the table's records to be replaced by this list, not added to.
    dataLoadedWrapperIncremental(series, false);
}

void OFSelectProfilePictureController::refreshSucceeded(core::Object* result, core::Object*) {
    core::Ref<OFPaginatedSeries> series(dynamic_cast<OFPaginatedSeries*>(result));
    // An answer that is not a series counts as an empty list. No stamp can then differ, so
    // whatever is awaited stays awaited and the next download, if one is left, tries again.
    if (!series) series = OFPaginatedSeries::paginatedSeries();
    // The first list after a login form. It has to be shown before the refresh starts, because
    // clickedRefresh reads the old stamps, and which networks are linked, from the table. The flag
    // is lowered first; otherwise the answers of that refresh would land here too and start
    // another one each time.
    if (m_refreshOnNextRedownload) {
        m_refreshOnNextRedownload = false;
        showCredentials(series.get());
        clickedRefresh();
        return;
    }
    // Noted before the loop, because the loop clears networks as they change. Read inside it, the
    // result would depend on the order of the records.
    const bool networksAwaited = m_fanbaseWaitingForUpdate || m_twitterWaitingForUpdate;
    // Stamps are compared as text for any difference, not for being later. With "a" noted, a
    // record still saying "a" keeps the wait and one saying "b" ends it.
    const auto changed = [](std::optional<AwaitedPicture>& awaited, const OFUsersCredential& credential) {
        if (awaited && credential.profilePictureUpdatedAt() != awaited->updatedAt) awaited.reset();
    };
    for (const auto& record : series->objects()) {
        auto* credential = dynamic_cast<OFUsersCredential*>(record.get());
        if (!credential) continue;
        if (credential->isFanbase()) changed(m_fanbaseWaitingForUpdate, *credential);
        if (credential->isTwitter()) changed(m_twitterWaitingForUpdate, *credential);
        if (credential->isHttpBasic() && m_httpBasicWaitingForUpdate) {
            const core::Ref<OFUser> local = OFClientContext::currentLocalUser();
            // The player's record follows the own picture only when no network was awaited at the
            // start of this answer. In a refresh that still waits for a linked network, the
            // current source is left alone, so refreshing does not switch the player to the own
            // picture.
            if (!networksAwaited && local) {
                local->changeProfilePictureUrl(credential->credentialProfilePictureUrl(), false, false, true);
                saveLocalPlayer(*local);
            }
            changed(m_httpBasicWaitingForUpdate, *credential);
        }
    }
    // Also true when nothing was awaited to begin with, so such a refresh ends with its first
    // list.
    if (!awaitingAny()) {
        finishRefresh();
        showCredentials(series.get());
        return;
    }
    // With a limit of 3, downloads 1 and 2 are each followed by a 3 second pause and download 3
    // gives up. Lists in between are not shown: the table keeps its old records and the loading
    // screen stays.
    if (m_refreshCount < kMaxDownloadsPerRefresh) {
        const core::Weak<OFSelectProfilePictureController> page(this);
        m_redownloadTimer = core::Timer::scheduledTimer(
            kRefreshInterval,
            [page](core::Timer*) {
                if (core::Ref<OFSelectProfilePictureController> alive = page.lock())
                    alive->redownloadCredentials();
            },
            false);
        return;
    }
    // The last list is shown even though a picture is still awaited, so those that did change
    // appear behind the message.
    showCredentials(series.get());
    refreshFailed(nullptr, nullptr);
}

// The common end of a refresh, for success and failure alike. Every way out has to pass here, or
// the button stays disabled.
void OFSelectProfilePictureController::finishRefresh() {
    hideLoadingScreen();
    if (m_refreshButton) m_refreshButton->setEnabled(true);
}

// Reached from the service's failures and directly from refreshSucceeded after the last download.
// After an upload this message, and not the one about saving, is shown, because the upload itself
// had already succeeded.
void OFSelectProfilePictureController::refreshFailed(core::Object*, core::Object*) {
    finishRefresh();
    showProblem(kRefreshFailedMessage);
}
