#pragma once
// Compile-time questions about a page's hooks, for the helpers' checks of
// what a registered page supplies (ui::ClassRegistry::add asks a helper's
// kRegistrable). `OFPageHooks::overridden<decltype(&Page::hook), Helper>`
// is true when a class below Helper (the page, or a base of it between the
// two) declares the hook: the member pointer's class is then not Helper.
// The hook must be public in the page (a hidden override reads as none),
// and must have one declaration per class (no overloads).
#include <type_traits>

namespace OFPageHooks {

namespace detail {
template <class Member>
struct Owner;
template <class R, class C, class... A>
struct Owner<R (C::*)(A...)> {
    using type = C;
};
template <class R, class C, class... A>
struct Owner<R (C::*)(A...) const> {
    using type = C;
};
}  // namespace detail

template <class Hook, class Helper>
inline constexpr bool overridden = !std::is_same_v<typename detail::Owner<Hook>::type, Helper>;

}  // namespace OFPageHooks
