/*
 * Draws through one node class that fills its content with equal vertical strips of flat colour.
 * One instance covers the scene and stands still; a small second one is added after it, so it is
 * drawn on top, and turns through its per-frame update. Drawing goes straight to GL, so each draw
 * switches texturing and two client arrays off and puts them back for the nodes that follow.
 */
#include "app/TestPattern.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "platform/gl/GL.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// A node that fills rectangles of its content with flat colours.
class Bars : public CCNode {
public:
    static core::Ref<Bars> make(gfx::Size size, std::initializer_list<Rgb> colours, float turnSpeed) {
        core::Ref<Bars> bars = core::makeInitialised(new Bars, [&](Bars& made) { return made.init(); });
        if (!bars) return nullptr;
        bars->setContentSize(size);
        bars->colours_.assign(colours.begin(), colours.end());
        bars->turnSpeed_ = turnSpeed;
        // A node with no turn speed asks for no updates, so the still bars cost only their
        // drawing.
        if (turnSpeed != 0) bars->scheduleUpdate();
        return bars;
    }

    // Scaled by elapsed time, not by frames: at 90, a dt of 0.5 adds 45 degrees.
    void update(float dt) override { setRotation(rotation() + turnSpeed_ * dt); }

    // Vertical bars side by side, untextured; the standing state is restored.
    void draw() override {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        const float w = contentSize().width / static_cast<float>(colours_.size());
        const float h = contentSize().height;
        for (size_t i = 0; i < colours_.size(); ++i) {
            const float x = w * static_cast<float>(i);
            const GLfloat quad[] = {x, 0, x + w, 0, x, h, x + w, h};
            glColor4ub(colours_[i][0], colours_[i][1], colours_[i][2], 255);
            glVertexPointer(2, GL_FLOAT, 0, quad);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // The last strip's colour would otherwise tint whatever is drawn next without a colour
        // array.
        glColor4ub(255, 255, 255, 255);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
    }

protected:
    Bars() = default;

private:
    std::vector<Rgb> colours_;
    float turnSpeed_ = 0;
};

}  // namespace

core::Ref<CCScene> makeTestPatternScene() {
    core::Ref<CCScene> scene = CCScene::node();
    const gfx::Size size = scene->contentSize();
    scene->addChild(Bars::make(
        size,
        {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0}, {192, 0, 192}, {192, 0, 0}, {0, 0, 192}},
        0));
    // Two strips of 48 points each; at 90 degrees a second a full turn takes 4 s.
    core::Ref<Bars> square = Bars::make({96, 96}, {{255, 255, 255}, {16, 16, 16}}, 90);
    square->setAnchorPoint({0.5f, 0.5f});
    square->setPosition({size.width / 2, size.height / 2});
    scene->addChild(square);
    return scene;
}

void app::registerTestPatternScenes(SceneRegistry& registry) {
    registry.startGroup(kDemosGroup);
    registry.add("test-pattern", "colour bars and a turning square", makeTestPatternScene);
}
