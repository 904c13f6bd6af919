/*
 * Runs a blocking resolver on a detached thread and brings its answer back to the asking run loop
 * as a posted task. The handle, the thread and the posted task share one State, so the callback
 * slot lasts until the last of them lets go. Cancelling just empties that slot, and a task that
 * finds it empty drops the answer. The system lookup and the numeric parse share one getaddrinfo
 * wrapper and differ only in the flags they pass.
 */
#include "platform/net/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>
#include <thread>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"

namespace net {

namespace {

// getaddrinfo for TCP to `port`, with `flags` added.
HostLookup::Answer resolve(const std::string& host, uint16_t port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* found = nullptr;
    HostLookup::Answer answer;
    answer.error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    for (const addrinfo* a = answer.error == 0 ? found : nullptr; a; a = a->ai_next) {
        // The copy goes into a fixed sockaddr_storage, so a longer entry is passed over.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        HostAddress address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        address.family = a->ai_family;
        answer.addresses.push_back(address);
    }
    if (found) ::freeaddrinfo(found);
    // Keeps the rule that error 0 means at least one address; numericAddress() calls front() on
    // the strength of it.
    if (answer.error == 0 && answer.addresses.empty()) answer.error = EAI_NONAME;
    if (answer.error != 0) answer.errorText = ::gai_strerror(answer.error);
    return answer;
}

}  // namespace

struct HostLookup::State {
    core::Ref<core::RunLoop> loop;  // the asking loop; read by the resolver's thread, never changed
    Done done;                      // loop thread only; empty once answered or cancelled
};

HostLookup::Answer HostLookup::systemResolver(const std::string& host, uint16_t port) {
    return resolve(host, port, 0);
}

std::optional<HostAddress> HostLookup::numericAddress(const std::string& host, uint16_t port) {
    Answer answer = resolve(host, port, AI_NUMERICHOST);
    if (answer.error != 0) return std::nullopt;
    return answer.addresses.front();
}

std::unique_ptr<HostLookup> HostLookup::start(const std::string& host, uint16_t port, Done done,
                                              Resolver resolver) {
    auto state = std::make_shared<State>();
    state->loop = core::keepAlive(core::RunLoop::current());
    state->done = std::move(done);
    std::thread([state, host, port, resolver = std::move(resolver)] {
        Answer answer = resolver(host, port);
        state->loop->post([state, answer = std::move(answer)]() mutable {
            // Taken out of the shared state before the call, so the callback may cancel or drop
            // the lookup without destroying the function that is running.
            Done answerTo = std::move(state->done);
            state->done = nullptr;
            if (answerTo) answerTo(std::move(answer));
        });
    }).detach();
    return std::unique_ptr<HostLookup>(new HostLookup(std::move(state)));
}

HostLookup::~HostLookup() {
    cancel();
}

void HostLookup::cancel() {
    m_state->done = nullptr;
}

}  // namespace net
