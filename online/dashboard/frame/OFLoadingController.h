#pragma once
// A loading overlay: a dimmed view with a large white spinner and, when a
// text is given, that text in white under it. The owner puts the view where
// it should cover (and frames it); showLoadingScreen shows it and turns the
// spinner, hide stops the spinner and takes the view off its superview.
// The navigation controller's loading indicator (empty text), a page's own
// overlay with a message and the first-run flow's loading view are all this
// controller. Main thread only.
#include <string>

#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/ViewController.h"

class OFLoadingController : public ui::ViewController {
public:
    static constexpr float kDimAlpha = 0.5f;

    static core::Ref<OFLoadingController> loadingControllerWithText(std::string text);

    const std::string& text() const { return m_text; }
    void showLoadingScreen();
    void hide();
    // True between showLoadingScreen and hide.
    bool isShowing() const { return m_showing; }

    ui::ActivityIndicator* spinner() const { return m_spinner.get(); }
    // Null when the text is empty.
    ui::Label* textLabel() const { return m_label.get(); }

protected:
    OFLoadingController() = default;
    void loadView() override;

private:
    std::string m_text;
    core::Ref<ui::ActivityIndicator> m_spinner;
    core::Ref<ui::Label> m_label;
    bool m_showing = false;
};
