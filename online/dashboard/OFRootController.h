#pragma once
// The dashboard's root: a full-screen view holding one content screen at a
// time. showController slides the screen in from its "in" edge over 0.5 s,
// hideController slides it out towards its "out" edge and then removes it;
// the end of either slide is reported through onAnimationEnd (the
// dashboard's state machine). The drop shadow lies under the content.
// Escape on a desktop (ui::Responder::cancelOperation, which reaches the
// root from its view, its content's and its modal's) runs onCancel: the
// dashboard closes itself so.
//
// Ownership: the root keeps its content controller and its modal. Main thread.
#include <functional>

#include "platform/ui/ViewController.h"

class OFRootController : public ui::ViewController {
public:
    static constexpr double kSlideSeconds = 0.5;
    enum class Edge { Top, Bottom };

    static core::Ref<OFRootController> rootController();

    ui::ViewController* contentController() const { return m_content.get(); }
    ui::ViewController* modalViewController() const { return m_modal.get(); }
    void setTransitionIn(Edge edge) { m_in = edge; }
    void setTransitionOut(Edge edge) { m_out = edge; }
    void showController(ui::ViewController* controller);
    void hideController();
    ui::View* bgDropShadow();
    void cleanupSubviews();
    void presentModalViewController(ui::ViewController* controller, bool animated) override;
    void dismissModalViewControllerAnimated(bool animated) override;
    bool cancelOperation() override;

    std::function<void(bool finished)> onAnimationEnd;
    std::function<void()> onCancel;

    void slideDidStop(const std::string& name, bool finished, void* context);

protected:
    OFRootController() = default;
    void loadView() override;

private:
    void slide(ui::View* view, gfx::Point to, const char* name);

    core::Ref<ui::ViewController> m_content;
    core::Ref<ui::ViewController> m_modal;
    core::Ref<ui::View> m_dropShadow;
    Edge m_in = Edge::Top;
    Edge m_out = Edge::Bottom;
    bool m_hiding = false;
};
