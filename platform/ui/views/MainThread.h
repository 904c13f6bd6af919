#pragma once
// The UI is main-thread only: mutators of views in a window, the tree, the
// key window, input and animation blocks check it with this. Before the
// main run loop exists (tests, tools) any thread passes.
namespace ui {

// Raises core::AssertionFailure naming `what` when called off the main thread.
void assertMainThread(const char* what);

}  // namespace ui
