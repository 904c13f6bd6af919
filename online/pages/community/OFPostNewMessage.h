#pragma once
// The form for a new forum thread or a reply ("PostNewMessage", titled
// "New Post" or "Reply"; the "Post" button sends). A new thread shows the
// subject field above the body and POSTs topics/<id>/discussions.xml with
// discussion[subject] and discussion[body]; a reply hides the subject and
// POSTs discussions/<id>/posts.xml with post[body]. An empty subject (new
// thread) or body is refused with an "Incomplete" alert and nothing is
// sent. Once sent, the thread page underneath (when that is what lies
// there) reloads and the form closes; a failed send keeps what was typed
// (the form base's alert).
//
// Views are built in code. Ownership: the form holds its topic and thread.
// Main thread only.
#include <string>

#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/messaging/ForumRecords.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

class OFPostNewMessage : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "PostNewMessage";
    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFPostNewMessage> postNewMessageInTopic(messaging::OFForumTopic* topic);
    static core::Ref<OFPostNewMessage> postNewMessageInThread(messaging::OFForumThread* thread,
                                                              messaging::OFForumTopic* topic);

    messaging::OFForumTopic* topic() const { return m_topic.get(); }
    messaging::OFForumThread* thread() const { return m_thread.get(); }
    void setTopic(messaging::OFForumTopic* topic) { m_topic = core::keepAlive(topic); }
    void setThread(messaging::OFForumThread* thread) { m_thread = core::keepAlive(thread); }
    ui::View* subjectView() const { return m_subjectView.get(); }
    ui::View* bodyView() const { return m_bodyView.get(); }
    ui::TextField* subjectField() const { return m_subjectField.get(); }
    ui::TextView* bodyField() const { return m_bodyField.get(); }
    // Shows or hides the subject; the body takes or gives back its room.
    void toggleSubjectView(bool show);
    // The "Post" button: the checks, then the form base's submission.
    void submit();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    OFPostNewMessage() = default;
    std::string singularResourceName() override { return m_thread ? "post" : "discussion"; }
    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void onFormSubmitted() override;
    void registerActionsNow() override {}
    // A post answered after the player went back still refreshes the thread.
    bool canReceiveCallbacksNow() override { return true; }

private:
    core::Ref<messaging::OFForumTopic> m_topic;
    core::Ref<messaging::OFForumThread> m_thread;
    core::Ref<ui::View> m_subjectView, m_bodyView;
    core::Ref<ui::TextField> m_subjectField;
    core::Ref<ui::TextView> m_bodyField;
};
