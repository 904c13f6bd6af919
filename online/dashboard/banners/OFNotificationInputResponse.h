#pragma once
// What a touched notification does (a banner's or the dashboard strip's
// tap): the command objects of OFInputResponse.h implement it.
//
// OFInputResponseView is the views' common base: while it holds a response
// it takes every touch inside it (its own hit test answers itself, so its
// pictures and labels never keep one) and keeps them from the views under
// it; a touch that ends inside its bounds calls tapped(). Without a
// response it takes none, its pictures and labels neither: a touch goes to
// the view under it, as if it were not there.
//
// Main thread.
#include "platform/core/Object.h"
#include "platform/ui/views/View.h"

class OFNotificationInputResponse : public core::Object {
public:
    virtual void respondToInput() = 0;
};

class OFInputResponseView : public ui::View {
public:
    void setInputResponse(OFNotificationInputResponse* response) {
        m_inputResponse = core::keepAlive(response);
    }
    OFNotificationInputResponse* inputResponse() const { return m_inputResponse.get(); }

    ui::View* hitTest(gfx::Point point, ui::Event* event) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    OFInputResponseView() = default;
    // A tap ended inside: runs the response (the view stays alive meanwhile).
    virtual void tapped();

private:
    core::Ref<OFNotificationInputResponse> m_inputResponse;
};
