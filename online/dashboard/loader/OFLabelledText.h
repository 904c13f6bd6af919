#pragma once
// A page's text and the label that shows it, when the label comes later
// (an interface file's outlet) or the text does: whichever is set last, the
// label shows the text. Holds the label. Main thread only.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Label.h"

class OFLabelledText {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text) {
        m_text = std::move(text);
        show();
    }
    ui::Label* label() const { return m_label.get(); }
    // A label, else no label.
    void setLabel(ui::View* view) {
        m_label = core::keepAlive(dynamic_cast<ui::Label*>(view));
        show();
    }
    // The label shows the text again (a page's appearance).
    void show() {
        if (m_label) m_label->setText(m_text);
    }

private:
    std::string m_text;
    core::Ref<ui::Label> m_label;
};
