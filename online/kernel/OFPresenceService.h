#pragma once
// The least of the presence service that the request loader asks for: whether
// HTTP requests may go over the presence connection. There is no presence
// connection yet, so the pipe is never enabled and every request goes over
// the platform's URL connection. The presence issue fills this in.
class OFPresenceService {
public:
    static bool isHttpPipeEnabled() { return false; }
};
