// The page process (PageProcess.h): a page built and laid out in the
// program spawned for it; each of its ends past a limit (processor time,
// memory, wall-clock time) and a crash reported with its cause, the next
// job run by a fresh process; the main loop turning while a slow page
// builds; a process spawned ahead of its page; and the job and reply read
// back as written, a damaged one refused.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/web/PageJob.h"
#include "platform/web/PageProcess.h"

namespace {

using web::PageJob;
using web::PageProcess;

PageJob jobFor(std::string html) {
    PageJob job;
    std::string refusal;
    std::optional<web::WebDocument::CheckedPage> page =
        web::WebDocument::check(std::move(html), "https://api.zz.test/page", {}, &refusal);
    EXPECT_TRUE(page) << refusal;
    if (page) job.page = std::move(*page);
    job.options.charset = "utf-8";
    job.wantsDump = true;
    return job;
}

// Runs `job` to its end; the loop's turns while it ran in `turns`.
PageProcess::Outcome run(const PageJob& job, const PageProcess::Limits& limits, size_t* turns = nullptr) {
    std::optional<PageProcess::Outcome> outcome;
    auto process = PageProcess::start(job, limits, [&](PageProcess::Outcome o) { outcome = std::move(o); });
    size_t count = 0;
    core::RunLoop::current()->runUntil(
        [&] {
            ++count;
            return outcome.has_value();
        },
        60);
    if (turns) *turns = count;
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(PageProcess::Outcome{});
}

constexpr const char* kPage =
    "<html><head><title>Help</title><link rel=stylesheet href=/s.css></head>"
    "<body><h1>Help</h1><p class=x>Pick a topic</p></body></html>";

TEST(PageProcess, BuildsAndLaysOutThePageWithItsStyleSheets) {
    PageJob job = jobFor(kPage);
    ASSERT_EQ(job.page.styleSheets, std::vector<std::string>{"https://api.zz.test/s.css"});
    job.styleSheets = {{"https://api.zz.test/s.css", ".x { display: none }"}};
    const PageProcess::Outcome outcome = run(job, {});
    ASSERT_EQ(outcome.end, PageProcess::End::Replied) << outcome.message;
    EXPECT_TRUE(outcome.reply.built);
    EXPECT_EQ(outcome.reply.title, "Help");
    EXPECT_EQ(outcome.reply.contentSize.width, 320);
    EXPECT_NE(outcome.reply.dump.find("h1 \"Help\""), std::string::npos) << outcome.reply.dump;
    EXPECT_EQ(outcome.reply.dump.find("Pick a topic"), std::string::npos) << "the sheet hides it";
}

TEST(PageProcess, APageRefusedByALimitIsRepliedWithTheReason) {
    PageJob job = jobFor(
        "<html><body><table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>"
        "</body></html>");
    job.options.limits.maxTableNesting = 1;
    const PageProcess::Outcome outcome = run(job, {});
    ASSERT_EQ(outcome.end, PageProcess::End::Replied) << outcome.message;
    EXPECT_FALSE(outcome.reply.built);
    EXPECT_NE(outcome.reply.refusal.find("table"), std::string::npos) << outcome.reply.refusal;
}

// Each end past a limit, and a crash: told by its cause, and the next job
// runs in a fresh process.
TEST(PageProcess, EachEndIsToldByItsCauseAndTheNextJobRunsFresh) {
    struct Case {
        PageJob::TestAction action;
        PageProcess::Limits limits;
        PageProcess::End end;
        const char* message;
    };
    const Case cases[] = {
        {PageJob::TestAction::Spin,
         {1, PageProcess::kMemoryBytes, 60},
         PageProcess::End::ProcessorTime,
         "The page took longer than 1 seconds to lay out."},
        {PageJob::TestAction::Allocate,
         {60, size_t(512) << 20, 60},
         PageProcess::End::Memory,
         "The page needed more than 512 MiB of memory."},
        {PageJob::TestAction::Wait,
         {60, PageProcess::kMemoryBytes, 0.5},
         PageProcess::End::WallTime,
         "The page was not laid out within 0.5 seconds."},
        {PageJob::TestAction::Abort,
         {},
         PageProcess::End::Stopped,
         "The page could not be laid out (the layout process stopped)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PageJob job = jobFor(kPage);
        job.testAction = c.action;
        const PageProcess::Outcome outcome = run(job, c.limits);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.message, c.message);
        const PageProcess::Outcome next = run(jobFor(kPage), {});
        ASSERT_EQ(next.end, PageProcess::End::Replied) << next.message;
        EXPECT_EQ(next.reply.title, "Help");
    }
}

TEST(PageProcess, TheLoopKeepsTurningWhileAPageBuilds) {
    // A process that works until its processor limit: the loop turns all
    // the while, each turn short (nothing of the page runs on it).
    PageJob job = jobFor(kPage);
    job.testAction = PageJob::TestAction::Spin;
    bool ticked = false;
    size_t ticks = 0;
    auto timer = core::Timer::scheduledTimer(
        0.01, [&](core::Timer*) { ticked = true, ++ticks; }, true);
    size_t turns = 0;
    const PageProcess::Outcome outcome = run(job, {1, PageProcess::kMemoryBytes, 60}, &turns);
    timer->invalidate();
    EXPECT_EQ(outcome.end, PageProcess::End::ProcessorTime);
    EXPECT_TRUE(ticked);
    EXPECT_GT(ticks, 10u) << "a timer every 10 ms fired all through the page's second";
}

TEST(PageProcess, GoneBeforeItsEndKillsTheProcessAndTellsNothing) {
    PageJob job = jobFor(kPage);
    job.testAction = PageJob::TestAction::Wait;
    bool told = false;
    pid_t pid = 0;
    {
        auto process = PageProcess::start(job, {}, [&](PageProcess::Outcome) { told = true; });
        pid = process->pid();
        ASSERT_GT(pid, 0);
    }
    // Reaped on the loop: the id is gone once it has been.
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return ::kill(pid, 0) != 0; }, 10));
    EXPECT_FALSE(told);
}

TEST(PageProcess, AProgramThatIsNotThereIsNotStarted) {
    ::setenv("VARNOTREK_PAGE_PROGRAM", "/nonexistent/varnotrek-page", 1);
    std::optional<PageProcess::Outcome> outcome;
    {
        core::testing::expectLog("PageProcess: /nonexistent/varnotrek-page: No such file or directory");
        auto process = PageProcess::start(jobFor(kPage), {}, [&](PageProcess::Outcome o) { outcome = o; });
        ::unsetenv("VARNOTREK_PAGE_PROGRAM");
        EXPECT_FALSE(outcome) << "told on a later turn";
        core::RunLoop::current()->runUntil([&] { return outcome.has_value(); }, 10);
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, PageProcess::End::NotStarted);
    EXPECT_EQ(outcome->message, "The page could not be laid out (the layout process could not start).");
}

// A process spawned ahead of its page waits for it; its wall-clock limit
// counts from its job; one that ended while it waited tells a stop.
TEST(PageProcess, ASpawnedProcessWaitsForItsJob) {
    auto process = PageProcess::spawn({60, PageProcess::kMemoryBytes, 3});
    ASSERT_GT(process->pid(), 0);
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(3200);
    core::RunLoop::current()->runUntil([&] { return std::chrono::steady_clock::now() >= later; }, 5);
    EXPECT_TRUE(process->isWaiting()) << "past its wall-clock limit, but it has no job yet";
    std::optional<PageProcess::Outcome> outcome;
    process->run(jobFor(kPage), [&](PageProcess::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return outcome.has_value(); }, 30));
    ASSERT_EQ(outcome->end, PageProcess::End::Replied) << outcome->message;
    EXPECT_EQ(outcome->reply.title, "Help");

    auto ended = PageProcess::spawn({});
    ASSERT_EQ(::kill(ended->pid(), SIGKILL), 0);
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return !ended->isWaiting(); }, 10));
    std::optional<PageProcess::Outcome> stopped;
    ended->run(jobFor(kPage), [&](PageProcess::Outcome o) { stopped = std::move(o); });
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return stopped.has_value(); }, 10));
    EXPECT_EQ(stopped->end, PageProcess::End::Stopped);
}

TEST(PageJob, ReadsBackAsWrittenAndRefusesDamagedBytes) {
    PageJob job = jobFor(kPage);
    job.options.bodyAttributes = {{"class", "portrait"}, {"dir", std::nullopt}};
    job.styleSheets = {{"https://api.zz.test/s.css", "p { color: red }"}};
    job.options.limits.maxStyleSteps = 12345;
    job.options.viewport = {980, 1470};
    job.layoutDownTo = 8192;
    const std::string bytes = web::encodePageJob(job);
    PageJob back;
    ASSERT_TRUE(web::decodePageJob(bytes, &back));
    EXPECT_EQ(web::encodePageJob(back), bytes);
    EXPECT_EQ(back.options.bodyAttributes, job.options.bodyAttributes);
    EXPECT_EQ(back.options.viewport, job.options.viewport);
    for (size_t cut : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1}) {
        PageJob damaged;
        EXPECT_FALSE(web::decodePageJob(std::string_view(bytes).substr(0, cut), &damaged)) << cut;
    }
    std::string longer = bytes + "x";
    PageJob extra;
    EXPECT_FALSE(web::decodePageJob(longer, &extra));
    std::string huge = bytes;
    huge[7] = char(0x7f);  // the url's length past the bytes
    EXPECT_FALSE(web::decodePageJob(huge, &extra));

    web::PageReply reply;
    reply.built = true;
    reply.contentSize = {320, 100000};
    reply.title = "Help";
    web::PageReply replyBack;
    ASSERT_TRUE(web::decodePageReply(web::encodePageReply(reply), &replyBack));
    EXPECT_EQ(replyBack.contentSize, reply.contentSize);
    EXPECT_EQ(replyBack.title, "Help");
}

}  // namespace
