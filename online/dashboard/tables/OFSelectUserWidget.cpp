/*
 * Lists the users of a device in a table inside a widget. The widget holds the controller and the
 * shared user source; the controller reaches both through its owner and copes with having none. A
 * load asks the source for users, onDataLoaded may put them under a titled section, and a tap
 * travels back through the widget to its delegate. A deleted row is also removed from the device
 * through the same source.
 */
#include "online/dashboard/tables/OFSelectUserWidget.h"

#include "online/client/resource/OFUser.h"
#include "platform/core/Format.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/TableView.h"

namespace {

// A "User" row: the player's name.
class UserCell : public OFTableCellHelper {
public:
    static core::Ref<OFTableCellHelper> make() {
        core::Ref<UserCell> cell = core::makeInitialised(new UserCell, [](UserCell& c) {
            return c.initWithStyle(ui::TableViewCellStyle::Default, OFSelectUserController::kCellName);
        });
        if (!cell) return nullptr;
        cell->setFrame(gfx::Rect{0, 0, 320, 44});
        cell->textLabel()->setTextColor(gfx::Color::white());  // on the dark row pictures
        return core::Ref<OFTableCellHelper>(cell.get());
    }
    void onResourceChanged(core::Object* record) override {
        auto* user = dynamic_cast<OFUser*>(record);
        // Any record that is not a user blanks the label, so a cell used again doesn't keep the
        // previous name.
        textLabel()->setText(user ? user->name() : "");
    }
};

}  // namespace

// ---- the controller

core::Ref<OFSelectUserController> OFSelectUserController::controller(OFSelectUserWidget* owner) {
    core::Ref<OFSelectUserController> controller = core::makeInitialised(
        new OFSelectUserController,
        [](OFSelectUserController& c) { return c.initWithStyle(ui::TableViewStyle::Plain); });
    if (!controller) return nullptr;
    // The owner has to be set before the view is asked for, since the hooks below read their
    // settings from it.
    controller->setOwner(owner);
    controller->setCellMaker([](const std::string& name) {
        return name == kCellName ? UserCell::make() : core::Ref<OFTableCellHelper>();
    });
    return controller;
}

OFSelectUserWidget* OFSelectUserController::owner() const {
    // The raw pointer holds no reference: use it within the call, check it for null, and don't
    // store it.
    return m_owner.lock().get();
}

bool OFSelectUserController::allowEditing() {
    OFSelectUserWidget* widget = owner();
    return widget && !widget->disallowEdit();
}

bool OFSelectUserController::usePlainTableSectionHeaders() {
    OFSelectUserWidget* widget = owner();
    return widget && !widget->hideHeader();
}

void OFSelectUserController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(kCellName);
}

void OFSelectUserController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    OFSelectUserWidget* widget = owner();
    if (widget && widget->deviceUsers())
        widget->deviceUsers()->findUsersForLocalDevice(success, failure);
    else
        failure.invoke(nullptr);
}

void OFSelectUserController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* user = dynamic_cast<OFUser*>(record);
    if (OFSelectUserWidget* widget = owner(); widget && user) widget->clickedUser(user);
}

void OFSelectUserController::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    OFSelectUserWidget* widget = owner();
    // A plain list of users becomes a series of one section that holds them: 3 users arrive as 1
    // section titled kSectionTitle with 3 rows. Looking at the first object is enough to tell a
    // series that is already in sections, which passes unchanged, as do an empty or null one and
    // one whose header is hidden.
    if (series && series->count() > 0 && widget && !widget->hideHeader() &&
        !dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) {
        core::Ref<OFTableSectionDescription> section =
            OFTableSectionDescription::sectionWithTitle(kSectionTitle, series);
        core::Ref<OFPaginatedSeries> wrapped = OFPaginatedSeries::paginatedSeriesWithObject(section.get());
        OFTableSequenceControllerHelper::onDataLoaded(wrapped.get(), incremental);
        return;
    }
    OFTableSequenceControllerHelper::onDataLoaded(series, incremental);
}

core::Ref<ui::View> OFSelectUserController::createPlainTableSectionHeader(int index) {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section || !section->title) return nullptr;
    core::Ref<ui::View> header = titledSectionHeader("SelectUserWidgetHeader", *section->title);
    header->setAccessibilityLabel("SelectUserWidgetHeader");
    return header;
}

std::string OFSelectUserController::resourceDeletePromptText(core::Object* record) {
    auto* user = dynamic_cast<OFUser*>(record);
    const std::string name = user ? user->name() : "";
    return core::format(
        "You are about to remove %s from this device. If %s is not secured then the account will "
        "be lost!",
        name.c_str(), name.c_str());
}

void OFSelectUserController::onResourceWasDeleted(core::Object* record) {
    auto* user = dynamic_cast<OFUser*>(record);
    OFSelectUserWidget* widget = owner();
    // The id is optional and is read below, so a user without one is left alone on the device.
    if (!user || !user->resourceId() || !widget || !widget->deviceUsers()) return;
    widget->deviceUsers()->removeUserFromDevice(*user->resourceId());
}

void OFSelectUserController::showLoadingScreen() {
    // Clears an earlier cover first; otherwise a second call would overwrite m_loadingView and
    // leave the old cover on screen with nothing to remove it.
    hideLoadingScreen();
    OFTableSequenceControllerHelper::showLoadingScreen();
    ui::View* page = view();
    // The cover becomes a sibling of the page, not its child, so it takes the page's frame, which
    // is in the superview's coordinates. The indicator lies inside the cover and takes its bounds
    // instead.
    m_loadingView = ui::View::viewWithFrame(page->frame());
    m_loadingView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_loadingView->setBackgroundColor(ui::Color(gfx::Color::gray(0, 0.75f)));
    m_loadingView->setOpaque(false);
    core::Ref<ui::ActivityIndicator> indicator =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator->setFrame(m_loadingView->bounds());
    indicator->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    indicator->startAnimating();
    m_loadingView->addSubview(indicator.get());
    // A page not yet placed in a superview gets no visible cover, though m_loadingView is still
    // set.
    if (page->superview()) page->superview()->addSubview(m_loadingView.get());
}

void OFSelectUserController::hideLoadingScreen() {
    OFTableSequenceControllerHelper::hideLoadingScreen();
    // Can be called with no cover up, as showLoadingScreen does on its first run.
    if (m_loadingView) m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}

// ---- the widget

core::Ref<OFSelectUserWidget> OFSelectUserWidget::widgetWithFrame(const gfx::Rect& frame,
                                                                  std::shared_ptr<OFDeviceUsers> users) {
    core::Ref<OFSelectUserWidget> widget = core::makeInitialised(
        new OFSelectUserWidget, [&](OFSelectUserWidget& w) { return w.initWithFrame(frame); });
    if (!widget) return nullptr;
    widget->setBackgroundColor(ui::Color::clearColor());
    widget->setOpaque(false);
    // The users and the controller are both stored before view() is called, because the controller
    // finds the users only through this widget.
    widget->m_users = std::move(users);
    widget->m_controller = OFSelectUserController::controller(widget.get());
    ui::View* list = widget->m_controller->view();
    list->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The list is placed in the widget's own coordinates, so the frame's origin is dropped: a
    // widget at (10, 50) sized 300 x 200 gets a list at (0, 0) of the same size.
    list->setFrame(gfx::Rect{0, 0, frame.width(), frame.height()});
    widget->addSubview(list);
    return widget;
}

OFSelectUserWidget::~OFSelectUserWidget() {
    // Another holder may keep the controller beyond the widget; without an owner its hooks refuse
    // editing, ignore taps and fail loads. The controller is null here when the widget's set-up
    // failed early.
    if (m_controller) m_controller->setOwner(nullptr);
}

void OFSelectUserWidget::setEditing(bool editing) {
    if (ui::TableView* table = m_controller->tableView()) table->setEditing(editing, true);
}

void OFSelectUserWidget::clickedUser(OFUser* user) {
    m_delegate.call([&](OFSelectUserWidgetDelegate& d) { d.selectUserWidgetDidSelectUser(this, user); });
}
