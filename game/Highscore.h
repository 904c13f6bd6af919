#pragma once
// The local best-ten list on one screen, run as the scene's root: the names
// in a left column and the "%d Kms" distances in a right one, best run at
// the top, over a background picture; a back button to the menu and a button
// that opens the online dashboard. The score file is read each time the
// screen is built (a bad file is recovered: ScoreFile.h).
//
// Main thread.
#include <string>
#include <vector>

#include "engine/labels/CCLabel.h"
#include "engine/nodes/CCScene.h"
#include "engine/touch/CCLayer.h"
#include "game/ScoreFile.h"
#include "platform/core/Ref.h"

namespace game {

class Highscore : public CCLayer {
public:
    static core::Ref<Highscore> node();
    static core::Ref<CCScene> scene();
    bool init() override;

    // The back button's action: the menu, through a transition.
    void goBackToMainMenu();
    // The dashboard button's action.
    void openTheRuzez();

    // The rows shown, top first (what the labels were given).
    const ScoreRows& shownRows() const { return rows_; }
    const std::vector<core::Ref<CCLabel>>& nameLabels() const { return nameLabels_; }
    const std::vector<core::Ref<CCLabel>>& scoreLabels() const { return scoreLabels_; }

protected:
    Highscore() = default;

private:
    ScoreRows rows_;
    std::vector<core::Ref<CCLabel>> nameLabels_;
    std::vector<core::Ref<CCLabel>> scoreLabels_;
};

}  // namespace game
