/*
 * Keeps one message list and one cursor for the process. An ask that finds a list is answered at
 * once; otherwise the recipient is parked and kick sends a fetch, whose answer returns through
 * received, fills the list and serves the parked recipient.
 */
#include "online/dashboard/ticker/OFTickerProxy.h"

#include <iterator>

#include "online/client/front/ZaruZudiv.h"

OFTickerProxy& OFTickerProxy::instance() {
    static OFTickerProxy* shared = new OFTickerProxy;  // lives for the process
    return *shared;
}

void OFTickerProxy::setSource(OFTickerSource source) {
    instance().m_source = std::move(source);
}

void OFTickerProxy::queueNewMessage(const std::string& text) {
    OFTickerProxy& self = instance();
    if (!self.m_messages) self.m_messages.emplace();
    self.m_messages->push_front(text);
}

void OFTickerProxy::neverMind(const OFTickerProxyRecipient* recipient) {
    OFTickerProxy& self = instance();
    if (recipient && self.m_recipient.get() == recipient) self.m_recipient.reset();
}

std::optional<std::vector<std::string>> OFTickerProxy::messages() {
    const OFTickerProxy& self = instance();
    if (!self.m_messages) return std::nullopt;
    return std::vector<std::string>(self.m_messages->begin(), self.m_messages->end());
}

size_t OFTickerProxy::nextIndex() {
    return instance().m_currMessageIndex;
}

void OFTickerProxy::reset() {
    OFTickerProxy& self = instance();
    self.m_source = {};
    self.m_messages.reset();
    self.m_currMessageIndex = 0;
    self.m_recipient.reset();
}

void OFTickerProxy::handOutOrWait(ui::WeakDelegate<OFTickerProxyRecipient> recipient) {
    // A locally queued message makes a list too, so from then on asks are answered from it without
    // a fetch.
    if (m_messages) {
        handOut(recipient);
        return;
    }
    m_recipient = std::move(recipient);
    kick();
}

void OFTickerProxy::handOut(ui::WeakDelegate<OFTickerProxyRecipient>& recipient) {
    // The wrap happens before the read: with three messages the cursor may rest at 3 after the
    // last one, and the next ask takes message 0.
    if (m_currMessageIndex >= m_messages->size()) m_currMessageIndex = 0;
    if (m_messages->empty()) return;
    // Copied, and the cursor advanced, before the call, so a recipient may ask again or reset the
    // list from its callback.
    const std::string message = (*m_messages)[m_currMessageIndex++];
    recipient.call([&](OFTickerProxyRecipient& r) { r.newTickerMessage(message); });
}

void OFTickerProxy::kick() {
    const bool online = m_source.isOnline ? m_source.isOnline() : ZaruZudiv::isOnline();
    if (!online || !m_source.fetchFirstPage) return;
    m_source.fetchFirstPage(
        [](std::vector<std::string> messages) { instance().received(std::move(messages)); });
}

void OFTickerProxy::received(std::vector<std::string> messages) {
    m_messages.emplace(std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    if (!m_recipient.get()) return;
    // Emptied before the callback, so one fetch serves a parked recipient once.
    ui::WeakDelegate<OFTickerProxyRecipient> waiting = std::move(m_recipient);
    m_recipient.reset();
    handOut(waiting);
}
