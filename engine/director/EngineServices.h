#pragma once
// engine::installEngineServices(): plugs the engine's singletons into the
// hooks through which the modules below them reach them, in one place:
//
//   ActionManagerInterface    → CCActionManager::sharedManager()   (the nodes)
//   TouchDispatcherInterface  → CCTouchDispatcher::sharedDispatcher() (the director)
//   PurgeRegistry slots       → each cache's and singleton's purge  (the director's
//                               end() and purgeCachedData())
//
// The director calls it when it is made (CCDirector::init), and then installs
// itself as the DirectorInterface provider. Tests and tools that use nodes,
// actions or caches without a director call it themselves.
//
// The first call installs; later calls do nothing, so a stand-in a test
// installs afterwards (and restores when done) stays in place when the
// director is made. Main thread only.
namespace engine {

void installEngineServices();

}  // namespace engine
