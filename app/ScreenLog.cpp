#include "app/ScreenLog.h"

#include "app/GameScenes.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"

namespace app {

void ScreenLog::check(CCDirector* director) {
    if (CCScene* running = director->runningScene(); running != scene_.lock().get()) {
        scene_ = core::Weak<CCScene>(running);
        if (const std::string screen = gameScreenOf(running); !screen.empty())
            core::log("Varnotrek: showing %s", screen.c_str());
    }
    const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
    ui::ModalSheet* front = sheets.empty() ? nullptr : sheets.back();
    if (front == sheet_.lock().get()) return;
    sheet_ = core::Weak<ui::ModalSheet>(front);
    if (const auto* alert = dynamic_cast<const ui::AlertView*>(front))
        core::log("Varnotrek: alert \"%s\"", alert->title().c_str());
}

}  // namespace app
