#pragma once
// The hook through which the node tree reaches an engine singleton that a
// later part of the engine implements (the action manager, the director).
//
//   class ActionManagerInterface : public SharedProvider<ActionManagerInterface> { ... };
//   ActionManagerInterface::setProvider(&CCActionManager::sharedInterface);  // installEngineServices()
//   if (auto* m = ActionManagerInterface::shared()) m->pauseTarget(node);    // by the nodes
//
// shared() answers what the installed provider returns (the provider may
// create the singleton on first use), or null while none is installed; the
// nodes then behave as if the message went to nothing: no effect, and zero or
// null answers. The engine's own providers are installed explicitly by
// engine::installEngineServices() (EngineServices.h), never by static
// initialisers. Main thread only.
namespace engine {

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

}  // namespace engine
