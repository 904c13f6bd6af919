/*
 * Builds the form for a new forum thread or a reply and supplies what the form base needs to send
 * it. Whether m_thread is set decides the title, the focused field, the subject check, the address
 * and the parameters. The two factories load the form, hand it its records and then set the
 * subject row, which makes the views exist before the page is shown. A tap on the button runs
 * submit, which checks the fields and passes on to the base's onSubmitForm; the address, the
 * parameters and the closing step are overrides for the base.
 */
#include "online/pages/community/OFPostNewMessage.h"

#include <cmath>

#include "online/client/net/OFPathSegment.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

constexpr float kSubjectHeight = 44;
constexpr const char* kSubjectLabel = "Subject:";
// The subject label's ink on the form's light grey.
constexpr gfx::Color kFormInk{0.2f, 0.22f, 0.26f, 1};

core::Ref<OFPostNewMessage> loadPostForm() {
    return OFPages::load<OFPostNewMessage>();
}

}  // namespace

void OFPostNewMessage::registerClasses(ui::ClassRegistry& registry) {
    // The constructor is protected, so the factory lambda has to stand inside a member function.
    // The action is bound to submit rather than to the base's onSubmitForm, so that a send started
    // from an interface file goes through the same field checks as the bar button.
    registry
        .add<OFPostNewMessage, ui::ViewController>(
            "OFPostNewMessageController",  // the loader's class for kName
            [] { return core::Ref<OFPostNewMessage>(new OFPostNewMessage); })
        .action("onSubmitForm", &OFPostNewMessage::submit);
}

core::Ref<OFPostNewMessage> OFPostNewMessage::postNewMessageInTopic(messaging::OFForumTopic* topic) {
    core::Ref<OFPostNewMessage> form = loadPostForm();
    // A form that could not be loaded is passed on as null, so callers must test the result before
    // showing it.
    if (!form) return nullptr;
    form->setTopic(topic);
    form->toggleSubjectView(true);
    return form;
}

core::Ref<OFPostNewMessage> OFPostNewMessage::postNewMessageInThread(messaging::OFForumThread* thread,
                                                                     messaging::OFForumTopic* topic) {
    core::Ref<OFPostNewMessage> form = loadPostForm();
    if (!form) return nullptr;
    form->setTopic(topic);
    // The thread is what turns the form into a reply; the topic set beside it is not used for the
    // address once a thread is there.
    form->setThread(thread);
    form->toggleSubjectView(false);
    return form;
}

void OFPostNewMessage::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithWhite(0.95f, 1));
    m_subjectView = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, kSubjectHeight));
    // The label in dark ink on the light form, as wide as its word; the
    // field takes the rest of the line.
    core::Ref<ui::Label> subject =
        OFCommunityLook::addLabel(m_subjectView.get(), gfx::makeRect(10, 12, 0, 20), 15, true, kFormInk);
    subject->setText(kSubjectLabel);
    // Rounded up, because a frame even a fraction narrower than the text could cut the word off.
    const float labelWidth = std::ceil(OFCommunityLook::textWidth(kSubjectLabel, subject->font()));
    subject->setFrame(gfx::makeRect(10, 12, labelWidth, 20));
    // The field starts 6 points after the label and ends at 310, 10 short of the page's edge: a
    // label 60 wide gives x 76 and width 234.
    const float fieldX = 10 + labelWidth + 6;
    m_subjectField = ui::TextField::textFieldWithFrame(gfx::makeRect(fieldX, 8, 310 - fieldX, 30));
    m_subjectField->setTag(1);
    // Both follow the page's width (the framed stack's content is narrower
    // than the screen), so the field ends inside it.
    m_subjectField->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_subjectView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_subjectField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_subjectView->addSubview(m_subjectField.get());
    root->addSubview(m_subjectView.get());
    m_bodyView = ui::View::viewWithFrame(gfx::makeRect(0, kSubjectHeight, 320, 416 - kSubjectHeight));
    m_bodyField = ui::TextView::textViewWithFrame(gfx::makeRect(8, 0, 304, 200));
    m_bodyField->setTag(2);
    m_bodyField->setFont(gfx::SystemFont::systemFontOfSize(15).get());
    m_bodyView->addSubview(m_bodyField.get());
    root->addSubview(m_bodyView.get());
    setView(root.get());
}

void OFPostNewMessage::viewDidLoad() {
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Post", ui::BarButtonItemStyle::Plain, this,
                                         core::CallSelector(CORE_SELECTOR(OFPostNewMessage, submit)))
            .get());
    OFFormControllerHelper::viewDidLoad();
}

void OFPostNewMessage::viewDidAppear(bool animated) {
    OFFormControllerHelper::viewDidAppear(animated);
    // Chosen here and not while loading, because the factories set the thread only after the form
    // has been loaded.
    setTitle(m_thread ? "Reply" : "New Post");
    if (m_thread)
        m_bodyField->becomeFirstResponder();
    else
        m_subjectField->becomeFirstResponder();
}

void OFPostNewMessage::toggleSubjectView(bool show) {
    // The factories call this before the page is shown; asking for the view builds the subject and
    // body views used below.
    if (!isViewLoaded()) view();
    // Does nothing when the row is already in the wanted state. Without this, a second call with
    // the same value would add or take the height again.
    if (m_subjectView->isHidden() != show) return;
    m_subjectView->setHidden(!show);
    // The body starts at 5 when the subject is hidden, so it gains 44 - 5 = 39 points: 372 high at
    // y 44 becomes 411 high at y 5, and the bottom edge stays at 416 both ways.
    const float room = m_subjectView->frame().size.height - 5;
    gfx::Rect body = m_bodyView->frame();
    if (show) {
        body.origin.y = m_subjectView->frame().size.height;
        body.size.height -= room;
    } else {
        body.origin.y = 5;
        body.size.height += room;
    }
    m_bodyView->setFrame(body);
}

void OFPostNewMessage::submit() {
    if (!isViewLoaded()) view();
    // A reply has no subject row to fill in, so only a new thread is held up by an empty subject.
    if (m_subjectField->text().empty() && !m_thread) {
        OFCommunityLook::showAlert("Incomplete", "Please enter a subject and try again.", "Ok");
        return;
    }
    if (m_bodyField->text().empty()) {
        OFCommunityLook::showAlert("Incomplete", "Please enter a message body and try again.", "Ok");
        return;
    }
    onSubmitForm(nullptr);
}

std::string OFPostNewMessage::getFormSubmissionUrl() {
    // The thread comes first, since a reply normally carries its topic as well. A thread with id
    // 12 gives discussions/12/posts.xml.
    if (m_thread) return "discussions/" + OFPathSegment(m_thread->resourceId().value_or("")) + "/posts.xml";
    return "topics/" + OFPathSegment(m_topic ? m_topic->resourceId().value_or("") : std::string()) +
           "/discussions.xml";
}

void OFPostNewMessage::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    if (m_thread) {
        parameters->ioConstText("post[body]", m_bodyField->text());
        return;
    }
    parameters->ioConstText("discussion[subject]", m_subjectField->text());
    parameters->ioConstText("discussion[body]", m_bodyField->text());
}

void OFPostNewMessage::onFormSubmitted() {
    ui::NavigationController* stack = navigationController();
    if (!stack) return;
    const auto& pages = stack->viewControllers();
    // The form is the last page, so the one under it is at size - 2; the size check keeps that
    // unsigned subtraction from wrapping round. It must be looked up before the pop, which changes
    // the stack. A page of another type is left alone.
    if (pages.size() >= 2)
        if (auto* below = dynamic_cast<OFForumThreadViewController*>(pages[pages.size() - 2].get()))
            below->reloadShowingNewestPost();
    stack->popViewControllerAnimated(true);
}
