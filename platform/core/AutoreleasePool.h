#pragma once
// Per-thread autorelease pools.
//
// A pool is a scope object: constructing one makes it the innermost pool of
// the calling thread; destroying it (or drain()) releases every object that
// was autoreleased into it, once per autorelease, last in first out.
// Pools nest and must be destroyed in reverse order of creation, on the
// thread that made them. The run loop keeps one pool per thread and drains it
// after every iteration (on the main thread a display-link frame is one).
#include <cstddef>
#include <vector>

namespace core {

class Object;

class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Releases everything added so far; the pool stays in place.
    void drain();
    // Number of pending releases.
    size_t size() const { return objects_.size(); }

    // The innermost pool of the calling thread, or null.
    static AutoreleasePool* current();
    // Adds one pending release of `o` to the innermost pool. Without a pool
    // the object leaks, and one line is logged per thread.
    static void add(const Object* o);

private:
    std::vector<const Object*> objects_;
    AutoreleasePool* outer_;
};

}  // namespace core
