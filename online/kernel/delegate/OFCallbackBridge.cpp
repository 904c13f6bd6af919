/*
 * Reduces whatever a failed request delivers to one OFFailure, reading details only from an
 * OAuthAPIRequestLoader.
 */
#include "online/kernel/delegate/OFCallbackBridge.h"

#include "online/kernel/oauth/OAuthAPIRequestLoader.h"

OFFailure OFFailure::from(core::Object* result) {
    OFFailure failure;
    const auto* loader = dynamic_cast<const OAuthAPIRequestLoader*>(result);
    // dynamic_cast also gives null for a null result, so that and any other class yield status 0
    // and an empty message.
    if (!loader) return failure;
    failure.statusCode = loader->statusCode();
    failure.connectionError = loader->error();
    if (!loader->errorMessage().empty())
        failure.message = loader->errorMessage();
    else if (loader->error())
        failure.message = loader->error()->message;
    else if (failure.statusCode != 0)
        failure.message = "HTTP " + std::to_string(failure.statusCode);
    return failure;
}
