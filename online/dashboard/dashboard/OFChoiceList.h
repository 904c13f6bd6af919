#pragma once
// A small pop-up of text choices over a dimmed screen: 100 × 20-point
// buttons stacked downwards from `location`; a tap on one answers its index,
// a tap on the dimmed background answers -1. Presented modally (not
// animated) on the dashboard's root controller.
//
// Ownership: the root controller holds the list while it shows; the
// delegate is borrowed. Main thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/navigation/ViewController.h"

class OFChoiceListController : public ui::ViewController {
public:
    using Answer = std::function<void(int answer)>;
    static core::Ref<OFChoiceListController> choiceList(Answer delegate, gfx::Point location,
                                                        std::vector<std::string> choices);
    // Shows it on the dashboard's root controller; false without one.
    static bool showChoiceList(Answer delegate, gfx::Point location, std::vector<std::string> choices);

    void dismissWithAnswer(int answer);
    void dismissSelf() { dismissWithAnswer(-1); }
    void choicePressed(core::Object* sender);

protected:
    OFChoiceListController() = default;
    void loadView() override;

private:
    Answer m_delegate;
    gfx::Point m_location;
    std::vector<std::string> m_choices;
};
