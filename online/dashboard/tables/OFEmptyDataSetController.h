#pragma once
// The message a table page shows below its rows when it has none, white on
// a navy band (readable over any page's background): the
// interface file "EmptyDataSet" (its label as the outlet "messageView"), or
// the same label made in code for a bundle without the file. Made by the
// table helper (OFTableControllerHelper::displayEmptyDataSet), which owns
// it while it shows. Main thread only.
#include <string>

#include "online/dashboard/loader/OFLabelledText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFEmptyDataSetController : public ui::ViewController {
public:
    // "EmptyDataSet" through the controller loader (the class registered in
    // the shared registry first), else one made in code; with `message`.
    static core::Ref<OFEmptyDataSetController> emptyDataSetWithMessage(const std::string& message,
                                                                       core::Object* owner = nullptr);
    static void registerClasses(ui::ClassRegistry& registry);

    const std::string& message() const { return m_message.text(); }
    void setMessage(std::string message) { m_message.setText(std::move(message)); }
    void setMessageView(ui::View* view) { m_message.setLabel(view); }
    ui::Label* messageView() const { return m_message.label(); }

protected:
    OFEmptyDataSetController() = default;
    void loadView() override;

private:
    OFLabelledText m_message;
};
