#pragma once
// Where the request loader hands a signed request that may travel over the
// presence connection instead of its own URL connection. The presence
// service installs itself while it runs (online/presence/OFPresenceService);
// with none installed, or when the pipe declines, the loader uses the URL
// connection as always.
//
// A pipe that takes a request answers it later through the delegate it was
// given, exactly as a URL connection would (response, data, finished; or a
// failure), with a null connection pointer, and keeps `owner` alive until
// then. cancelPipedRequest() forgets a request: no call follows.
//
// Main thread.
#include "platform/core/Object.h"
#include "platform/net/UrlConnection.h"

class OFHttpPipe {
public:
    static OFHttpPipe* installed();
    // Null removes it. The pipe outlives its installation.
    static void install(OFHttpPipe* pipe);
    // A pipe is installed and currently carries requests.
    static bool isHttpPipeEnabled();

    virtual bool isPipeAvailable() const = 0;
    // Takes the request (answers true) or declines it (false: nothing happens).
    virtual bool pipeRequest(const net::UrlRequest& request, net::UrlConnectionDelegate& delegate,
                             core::Object& owner) = 0;
    virtual void cancelPipedRequest(net::UrlConnectionDelegate& delegate) = 0;

protected:
    ~OFHttpPipe() = default;
};
