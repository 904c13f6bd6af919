#pragma once
// The ticker's messages for the whole process: fetched once from the
// server's ticker list (its first page), handed out one at a time to one
// waiting recipient, cycling 1, 2, 3, 1, …, with locally queued messages put
// at the front of the list.
//
//   OFTickerProxy::setSource({.isOnline = …, .fetchFirstPage = …});  // the running client
//   OFTickerProxy::getNextMessage(dashboard);   // now, or once the first fetch arrives
//
// Before the first fetch has answered there is no list: a recipient asking
// is remembered (one at a time) and a fetch is sent, only while online; a
// failed fetch leaves it so, and the next ask fetches again. Once a list
// exists nothing more is fetched; an empty list hands out nothing.
//
// Ownership: one shared instance for the process; the recipient is held
// weakly (a recipient that goes is forgotten). Main thread only; the
// source answers on the main thread.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/views/WeakDelegate.h"

// Who gets the next message.
class OFTickerProxyRecipient {
public:
    virtual void newTickerMessage(const std::string& text) = 0;

protected:
    ~OFTickerProxyRecipient() = default;
};

// Where the messages come from.
struct OFTickerSource {
    // Whether a fetch may be sent; empty: the client's online state.
    std::function<bool()> isOnline;
    // Requests the first page of the ticker list and calls `received` with
    // each record's message, in page order, when it answers; a failure
    // calls nothing. Empty: nothing is fetched.
    std::function<void(std::function<void(std::vector<std::string>)> received)> fetchFirstPage;
};

class OFTickerProxy {
public:
    static void setSource(OFTickerSource source);
    // Puts `text` at the front of the list (making the list when none exists).
    static void queueNewMessage(const std::string& text);
    // Hands the next message to `recipient` now, or remembers it and fetches
    // (see above). R is a core::Object and an OFTickerProxyRecipient.
    template <class R>
    static void getNextMessage(R* recipient) {
        ui::WeakDelegate<OFTickerProxyRecipient> held;
        held.set(recipient);
        instance().handOutOrWait(std::move(held));
    }
    // Forgets the remembered recipient when it is this one.
    static void neverMind(const OFTickerProxyRecipient* recipient);

    // The list (nullopt before the first fetch or queued message) and the
    // index of the next message.
    static std::optional<std::vector<std::string>> messages();
    static size_t nextIndex();
    // Back to no list, no recipient and no source (tests).
    static void reset();

private:
    static OFTickerProxy& instance();
    void handOutOrWait(ui::WeakDelegate<OFTickerProxyRecipient> recipient);
    void handOut(ui::WeakDelegate<OFTickerProxyRecipient>& recipient);
    void kick();
    void received(std::vector<std::string> messages);

    OFTickerSource m_source;
    std::optional<std::deque<std::string>> m_messages;  // queued ones go in front
    size_t m_currMessageIndex = 0;
    ui::WeakDelegate<OFTickerProxyRecipient> m_recipient;
};
