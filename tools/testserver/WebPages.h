#pragma once
// The service's web pages the test server starts with (the pages face,
// docs/testserver.md): "help.iphone" and the FAQ it links through the
// OAuth-redirect host, the game's "client_applications/<app>/
// application_descriptions.iphone" and one for each of the catalogue's other
// sample games, "featured_apps_by_dev.iphone" (two of them), the news
// items "game_discovery_news_items/301.iphone" and "302.iphone", and a
// small web-navigation site under "webnav/" whose pages carry the of:*
// metas. Their links reach every kind the dashboard tells apart: pushes,
// the store and affiliate hosts, an off-site page, the OAuth-redirect host.
// Tests replace any of them with TestServer::putPage.
#include <string>
#include <string_view>

namespace testserver {

class Model;

// The path prefix of the web-navigation site, answered without a token
// (its pages after the first are followed as plain links).
inline constexpr std::string_view kWebNavigationPrefix = "webnav/";

void putSampleWebPages(Model& model, const std::string& appId);

}  // namespace testserver
