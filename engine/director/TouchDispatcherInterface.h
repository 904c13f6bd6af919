#pragma once
// What the director asks of the shared touch dispatcher: the receiver of the
// GL view's touches, and switching their delivery on and off. The dispatcher
// implements it; engine::installEngineServices() installs its provider
// (SharedProvider.h). Without one, the view keeps no touch delegate and the
// director's calls do nothing. Main thread only.
#include "engine/director/SharedProvider.h"

class EAGLTouchDelegate;

namespace engine {

class TouchDispatcherInterface : public SharedProvider<TouchDispatcherInterface> {
public:
    // The receiver of the GL view's touches.
    virtual EAGLTouchDelegate* touchDelegate() = 0;
    // Switches the delivery of touches to the delegates on or off.
    virtual void setDispatchEvents(bool dispatch) = 0;
    virtual void removeAllDelegates() = 0;

protected:
    ~TouchDispatcherInterface() = default;
};

}  // namespace engine
