#pragma once
// "The newest owner alive": owners of one kind (a dashboard's state, the
// controller loader's settings) each hold a link in a chain whose head the
// caller declares in its own source file, so the one process-wide pointer
// stays where the globals check lists it:
//
//   OFNewestAlive<Settings>::Head& newestSettings() {
//       static OFNewestAlive<Settings>::Head newest = nullptr;
//       return newest;
//   }
//   Settings::Settings() : m_alive(newestSettings(), *this) {}
//   … OFNewestAlive<Settings>::newest(newestSettings())  // null when none is alive
//
// Making a link makes its owner the newest; ending it unlinks it wherever it
// is in the chain (normally the newest), so the one before becomes the
// newest again, and an older owner may end first without harm. Links are
// neither copied nor moved. Not owned: the owners keep themselves. One
// thread (the chain's users say which).
template <class T>
class OFNewestAlive {
public:
    using Head = OFNewestAlive*;

    OFNewestAlive(Head& head, T& owner) : m_head(head), m_owner(owner), m_previous(head) { head = this; }
    ~OFNewestAlive() {
        for (Head* link = &m_head; *link; link = &(*link)->m_previous) {
            if (*link != this) continue;
            *link = m_previous;
            break;
        }
    }
    OFNewestAlive(const OFNewestAlive&) = delete;
    OFNewestAlive& operator=(const OFNewestAlive&) = delete;

    // The owner of the chain's newest link, or null when the chain is empty.
    static T* newest(Head head) { return head ? &head->m_owner : nullptr; }

private:
    Head& m_head;
    T& m_owner;
    Head m_previous;  // the link this one hides; not owned
};
