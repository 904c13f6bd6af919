/*
 * Checks the calling thread against the main run loop and raises an assertion failure that names
 * the offending call.
 */
#include "platform/ui/views/MainThread.h"

#include <string>

#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"

namespace ui {

void assertMainThread(const char* what) {
    if (core::RunLoop::mainOrNull() && !core::RunLoop::isMainThread())
        core::assertionFailed(std::string(what) + " is a main-thread call", __func__, __FILE__, __LINE__);
}

}  // namespace ui
