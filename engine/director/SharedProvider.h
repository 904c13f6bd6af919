#pragma once
// The hook through which the node tree reaches an engine singleton that a
// later part of the engine implements (the action manager, the director).
//
//   class ActionManagerInterface : public SharedProvider<ActionManagerInterface> { ... };
//   ActionManagerInterface::setProvider(&CCActionManager::sharedInterface);  // by the implementer
//   if (auto* m = ActionManagerInterface::shared()) m->pauseTarget(node);    // by the nodes
//
// shared() answers what the installed provider returns (the provider may
// create the singleton on first use), or null while none is installed; the
// nodes then behave as if the message went to nothing: no effect, and zero or
// null answers. The slot is constant-initialised, so a provider installed by
// a static initialiser is in place before main(). Main thread only.
template <class Interface>
class SharedProvider {
public:
    using Provider = Interface* (*)();

    static Interface* shared() { return provider_ ? provider_() : nullptr; }
    // Installs `provider` (null removes it); returns the previous one.
    static Provider setProvider(Provider provider) {
        Provider previous = provider_;
        provider_ = provider;
        return previous;
    }

protected:
    SharedProvider() = default;
    ~SharedProvider() = default;

private:
    static inline Provider provider_ = nullptr;
};
