#include "app/ShellScenes.h"

#include <functional>

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/net/OFErrorText.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/navigation/TableViewController.h"

namespace app {
namespace {

// A screen to push over the list, made once the pages are registered.
using TopMaker = std::function<core::Ref<ui::ViewController>()>;

// A board sent whole, without a page header: its list ends on a driver's
// row (no load-more row).
constexpr uint32_t kWholeBoardSize = 15;

core::Ref<OFPaginatedSeries> wholeBoard(uint32_t) {
    core::Ref<OFPaginatedSeries> board = OFPaginatedSeries::paginatedSeries();
    for (uint32_t rank = 1; rank <= kWholeBoardSize; ++rank)
        board->addObject(OFDashboardSamples::leaderboardDriver(rank, kWholeBoardSize).get());
    return board;
}

// The sample leaderboard ("High Scores") at the root of a framed stack
// filling the window, the screen `makeTop` makes pushed over it; the
// loader set up as the running client sets it, for the scene's length.
// Loading: a board of kWholeBoardSize drivers instead, its list scrolled to
// its end, then the stack's loading screen shows.
UiHost::Build shellStack(TopMaker makeTop, bool loading = false) {
    return dashboardPageStack(
        [loading] {
            core::Ref<OFSampleLeaderboardController> list =
                OFSampleLeaderboardController::controllerWithPages(loading ? wholeBoard : nullptr);
            list->setTitle("High Scores");
            return core::Ref<ui::ViewController>(list);
        },
        [makeTop = std::move(makeTop), loading](ui::ViewController* list) {
            OFFramedNavigationController* stack = framedStackOf(list);
            if (!stack) return;
            if (core::Ref<ui::ViewController> top = makeTop ? makeTop() : nullptr)
                stack->pushViewController(top.get(), false);
            if (!loading) return;
            // The player has read down to the last row when the page reloads.
            if (auto* page = dynamic_cast<ui::TableViewController*>(list))
                page->tableView()->setContentOffset(page->tableView()->maximumContentOffset());
            stack->showLoadingIndicator();
        });
}

core::Ref<ui::ViewController> deadEnd() {
    return OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(
        "ZaruZudiv was unable to log you in at this time.  Some features will be unavailable until the "
        "next time you are online.");
}

// A page's request when the server does not answer: the words for people
// with the failure's domain and code, as the request shows them (the
// transport's own text goes to the log).
core::Ref<ui::ViewController> unreachableDeadEnd() {
    const core::Error refused{
        net::kUrlErrorDomain, net::kUrlErrorCannotConnectToHost,
        "Failed to connect to api.zz.test port 44897 after 1 ms: Couldn't connect to server"};
    return OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(
        OFErrorText::withCode(OFErrorText::transportFailure(refused).value_or(refused.message), refused));
}

// The longest message a dead end shows: the server's own upgrade text.
core::Ref<ui::ViewController> longDeadEnd() {
    return OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(
        "A new version of Varnotrek is out, and this one can no longer reach ZaruZudiv. Please update "
        "Varnotrek to keep posting your scores, receiving your friends' challenges and chatting in the "
        "forums. Your scores on this device are kept and sent once you have updated.");
}

core::Ref<ui::ViewController> mustBeOnline() {
    return OFDeadEndErrorController::mustBeOnlineErrorWithMessage(OFDashboard::kGoOnlineOnce);
}

core::Ref<ui::ViewController> maintenance() {
    return OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
        "<server_interruption_notice>ZaruZudiv is down for scheduled maintenance from 04:00 to 06:00 UTC. "
        "Your scores are kept on this device and sent when we are back.</server_interruption_notice>");
}

core::Ref<ui::ViewController> passwordReset() {
    return OFShowMessageAndReturnController::messageWithTitle(
        "Password Reset",
        "We generated a new password and sent an email to the address we have on file. It should be there in "
        "a few minutes.");
}

}  // namespace

void registerShellScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "dashboard-loading",
        "the loading screen risen over a 15-driver leaderboard read to its end: the list dimmed, its "
        "last row risen with the panel to rest just above it",
        [] { return menuSceneWithUi(shellStack(nullptr, true)); });
    registry.add("dashboard-error-dead-end",
                 "a dead-end error over a dashboard leaderboard: the log-in failure and the offline button",
                 [] { return menuSceneWithUi(shellStack(deadEnd)); });
    registry.add("dashboard-error-unreachable",
                 "a dead-end error over a dashboard leaderboard: the server could not be reached, in words, "
                 "with the failure's code, and the offline button",
                 [] { return menuSceneWithUi(shellStack(unreachableDeadEnd)); });
    registry.add("dashboard-error-long-message",
                 "a dead-end error with the server's long upgrade text and the offline button over a "
                 "dashboard leaderboard",
                 [] { return menuSceneWithUi(shellStack(longDeadEnd)); });
    registry.add("dashboard-error-must-be-online",
                 "\"You're Offline\" over a dashboard leaderboard, waiting for the server",
                 [] { return menuSceneWithUi(shellStack(mustBeOnline)); });
    registry.add("dashboard-error-maintenance",
                 "the server's maintenance notice over a dashboard leaderboard",
                 [] { return menuSceneWithUi(shellStack(maintenance)); });
    registry.add("dashboard-message-and-return",
                 "a password-reset confirmation with its continue button over a dashboard leaderboard",
                 [] { return menuSceneWithUi(shellStack(passwordReset)); });
}

}  // namespace app
