#pragma once
// The gameplay layer, wrapped in a plain scene. For now an empty layer: the
// run itself comes next. Building one seeds the random numbers again
// (Random.h), as every new run does.
//
// Main thread.
#include "engine/nodes/CCScene.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/Ref.h"

namespace game {

class HelloWorld : public CCLayer {
public:
    static core::Ref<HelloWorld> node();
    // A plain scene holding a new gameplay layer.
    static core::Ref<CCScene> scene();
    bool init() override;

protected:
    HelloWorld() = default;
};

}  // namespace game
