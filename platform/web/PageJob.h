#pragma once
// What the web view asks of its page process and what it answers
// (PageProcess.h): a job builds one checked page with its style sheets and
// lays it out; the reply says whether it was built (or why it was refused
// by a limit) and what the layout found. Both travel as bytes: encode,
// decode (false for bytes that are not one, whatever they hold).
//
// runPageJob is the page process's work (varnotrek-page: page/PageMain.cpp);
// it runs the layout engine, so never on the game's thread.
//
// Pure functions; any thread.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/web/WebDocument.h"

namespace web {

struct PageJob {
    // Tests only: what the page process does in place of the page, to show
    // how each of its ends is told (PageProcess.h).
    enum class TestAction : int {
        None = 0,
        Spin = 1,      // loops on the processor for ever
        Allocate = 2,  // takes memory for ever
        Abort = 3,     // stops as a crash of the engine does
        Wait = 4,      // waits for ever without working
    };

    WebDocument::CheckedPage page;
    // How it is built; the resources are the page process's own (below).
    WebDocument::Options options;
    // The layout: WebDocument::layout(layoutWidth, layoutDownTo).
    int layoutWidth = 320;
    int layoutDownTo = 0;
    // The page's style sheets that arrived (absolute URL, text as read).
    std::vector<std::pair<std::string, std::string>> styleSheets;
    bool wantsDump = false;
    TestAction testAction = TestAction::None;
};

struct PageReply {
    bool built = false;
    std::string refusal;  // why the page was refused by a limit, when not built
    gfx::Size contentSize;
    std::string title;
    std::string dump;  // WebDocument::dump, when the job asked for it
};

std::string encodePageJob(const PageJob& job);
bool decodePageJob(std::string_view bytes, PageJob* job);
std::string encodePageReply(const PageReply& reply);
bool decodePageReply(std::string_view bytes, PageReply* reply);

// Builds and lays out the job's page, as the view would.
PageReply runPageJob(const PageJob& job);

}  // namespace web
