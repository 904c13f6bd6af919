#pragma once
// Checks that code fails the way it promises, for GoogleTest suites:
//
//   core::testing::expectAssertion([&] { array->objectAtIndex(9); }, "index out of range");
//   core::testing::expectException([&] { v.asInt(); }, core::kInvalidArgument, "not a number");
//   EXPECT_EQ(core::testing::thrownBy([&] { grid->reuse(); }), "GridBase: Cannot reuse grid");
//
// expectAssertion: `f` must fail a CORE_ASSERT (core::AssertionFailure) whose
// message contains `text`. expectException: `f` must throw core::Exception
// (or a subclass) named `name` whose reason contains `text`. Both report a
// failure at the caller's line and let the test go on; anything else `f`
// throws is reported too. thrownBy: what `f` throws as "name: reason", or ""
// when it returns normally, for tables that compare it.
//
// Header-only; tests link GoogleTest.
#include <gtest/gtest.h>

#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace core::testing {

namespace detail {
// The caller's file and line, filled in by default arguments (clang 14 with
// this standard library has no std::source_location).
struct Where {
    const char* file;
    int line;
};
inline void failAt(const Where& where, const std::string& what) {
    ADD_FAILURE_AT(where.file, where.line) << what;
}

// Runs `f` with its log lines held; when it ends (returning or throwing) they
// are logged again, but for the line of the assertion that escaped it (the
// last of core::assertionFailed's "*** Assertion failure in F, FILE:LINE:
// MESSAGE" lines with its message).
template <class F>
void runTakingItsAssertionLine(F&& f) {
    std::optional<core::LogCapture> held(std::in_place, core::LogCapture::everyLine);
    const AssertionFailure* failure = nullptr;
    const auto passOn = [&] {
        std::vector<std::string> lines = held->lines();
        held.reset();
        const auto isItsLine = [&](std::string_view line) {
            const std::string end = ": " + failure->message();
            return line.starts_with("*** Assertion failure in ") && line.ends_with(end);
        };
        for (auto line = lines.rbegin(); failure && line != lines.rend(); ++line)
            if (isItsLine(*line)) {
                lines.erase(std::next(line).base());
                break;
            }
        for (const std::string& line : lines) core::logLine(line);
    };
    try {
        f();
    } catch (const AssertionFailure& e) {
        failure = &e;
        passOn();
        throw;
    } catch (...) {
        passOn();
        throw;
    }
    passOn();
}
}  // namespace detail

template <class F>
void expectAssertion(F&& f, std::string_view text, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE()) {
    const detail::Where where{file, line};
    const std::string expected = "an assertion containing \"" + std::string(text) + "\"";
    try {
        detail::runTakingItsAssertionLine(f);
    } catch (const AssertionFailure& e) {
        if (e.message().find(text) == std::string::npos)
            detail::failAt(where, "expected " + expected + ", got \"" + e.message() + "\"");
        return;
    } catch (const Exception& e) {
        detail::failAt(where, "expected " + expected + ", got exception " + e.name() + ": " + e.reason());
        return;
    } catch (const std::exception& e) {
        detail::failAt(where, "expected " + expected + ", got " + e.what());
        return;
    }
    detail::failAt(where, "expected " + expected + ", nothing thrown");
}

template <class F>
void expectException(F&& f, std::string_view name, std::string_view text, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE()) {
    const detail::Where where{file, line};
    const std::string expected =
        "exception " + std::string(name) + " containing \"" + std::string(text) + "\"";
    try {
        detail::runTakingItsAssertionLine(f);
    } catch (const Exception& e) {
        if (e.name() != name || e.reason().find(text) == std::string::npos)
            detail::failAt(where, "expected " + expected + ", got " + e.name() + ": " + e.reason());
        return;
    } catch (const std::exception& e) {
        detail::failAt(where, "expected " + expected + ", got " + e.what());
        return;
    }
    detail::failAt(where, "expected " + expected + ", nothing thrown");
}

template <class F>
std::string thrownBy(F&& f) {
    try {
        detail::runTakingItsAssertionLine(f);
    } catch (const Exception& e) {
        return e.name() + ": " + e.reason();
    }
    return "";
}

}  // namespace core::testing
