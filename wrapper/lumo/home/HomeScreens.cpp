/*
 * Registers the Home tab's navigation controller as the main window's tab maker and fills the
 * process-wide screen factory with makers for the web page, the account settings and the comment
 * change screens. It also holds helpers that the Home screens share: the section header, the plain
 * back button, pushing a web page, and the news link rule. A screen that calls the factory or
 * `pushWebPage` before `registerHomeTab` has run finds empty makers and pushes nothing. By
 * default, `newsLinkFor` reads its four prefixes from the settings again on each call.
 */
#include "wrapper/lumo/home/HomeScreens.h"

#include "platform/device/url_opener.h"
#include "platform/foundation/settings.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/friends/UserProfileTableController.h"
#include "wrapper/lumo/home/AccountSettingTableController.h"
#include "wrapper/lumo/home/ChangeAvatarControllers.h"
#include "wrapper/lumo/home/ChangeTextScreens.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeNavigationController.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/home/LumoWebViewController.h"
#include "wrapper/lumo/main/LumoMain.h"

namespace lumo {

HomeScreenFactory& HomeScreenFactory::shared() {
  // A function-local static, built on the first call and kept for the life of the process.
  static HomeScreenFactory factory;
  return factory;
}

void registerHomeTab() {
  // My page opens the Friend tab's lists and profiles.
  UserProfileTableController::registerScreens();
  // The maker gets the main module by reference and passes on its address; the tab does not own
  // it.
  setTabMaker(LumoTab::Home, [](LumoMain& main) -> std::shared_ptr<LumoTabNavigationController> {
    return HomeNavigationController::create(&main);
  });
  auto& factory = HomeScreenFactory::shared();
  factory.webPage = [](const std::string& url, const std::string& title) -> std::shared_ptr<ui::ViewController> {
    return LumoWebViewController::create(url, title);
  };
  factory.accountSettings = [](LumoMain* main) -> std::shared_ptr<ui::ViewController> {
    return AccountSettingTableController::create(main);
  };
  factory.changeComment = [](const std::shared_ptr<GamerInfoTableController>& root,
                             const std::string& comment) -> std::shared_ptr<ui::ViewController> {
    auto screen = ChangeCommentTableController::create(root);
    // The current comment becomes the screen's original contents.
    screen->setOrgContents(comment);
    return screen;
  };
  // This file sets neither `changePublicAvatar` nor `avatarSources`; the avatar screens are left
  // to `registerAvatarScreens`.
  registerAvatarScreens();
}

std::shared_ptr<ui::View> homeSectionHeader(const std::string& title) {
  return FriendBaseTableController::sectionHeader(title, ui::kClearColor);
}

void setBackButton(ui::ViewController& screen) {
  screen.navigationItem()->setBackBarButtonItem(
      ui::BarButtonItem::create(homeText("Back"), ui::BarButtonItemStyle::Plain, nullptr));
}

bool pushWebPage(ui::ViewController& from, const std::string& url, const std::string& title) {
  auto& factory = HomeScreenFactory::shared();
  auto* nav = from.navigationController();
  // Returns false, leaving the back button untouched, when there is no stack, no web page maker,
  // or the address is not a web address.
  if (!nav || !factory.webPage || !device::isWebAddress(url)) return false;
  auto page = factory.webPage(url, title);
  if (!page) return false;
  // The back button is set on the pushing screen because the pushed page's back button is taken
  // from the screen below it.
  setBackButton(from);
  nav->pushViewController_animated(page, true);
  return true;
}

NewsLinkPrefixes NewsLinkPrefixes::fromSettings() {
  const auto& settings = foundation::Settings::shared();
  return NewsLinkPrefixes{settings.string("NewsBlogFeedPrefix"), settings.string("NewsMakerBlogPrefix"),
                          settings.string("NewsMobilePostPage"), settings.string("NewsGlobalBlogPrefix")};
}

std::string newsLinkFor(const std::string& link, const std::string& feedUrl, bool isPad,
                        const NewsLinkPrefixes& prefixes) {
  // A phone always gets the link unchanged.
  if (!isPad) return link;
  auto contains = [](const std::string& text, const std::string& part) {
    // An empty setting never matches, so leaving a prefix unset turns its rewrite off.
    return !part.empty() && text.find(part) != std::string::npos;
  };
  if (contains(feedUrl, prefixes.blogFeed)) {
    // The blog id is what follows the first blog-feed prefix up to ".xml": a feed of P +
    // "maker1.xml" with a link of M + "123" becomes mobilePost + "?blogId=maker1&logNo=123".
    const std::string afterPrefix = feedUrl.substr(feedUrl.find(prefixes.blogFeed) + prefixes.blogFeed.size());
    const size_t xml = afterPrefix.find(".xml");
    // When the feed matches but has no ".xml", or the link is not on the maker's blog, the link is
    // returned unchanged and the global blog rule is never tried.
    if (xml == std::string::npos || !contains(link, prefixes.makerBlog)) return link;
    const std::string blogId = afterPrefix.substr(0, xml);
    // The post number is everything after the first maker-blog prefix in the link, to its end.
    const std::string postNumber = link.substr(link.find(prefixes.makerBlog) + prefixes.makerBlog.size());
    return prefixes.mobilePost + "?blogId=" + blogId + "&logNo=" + postNumber;
  }
  // Both the feed and the link have to contain the global blog prefix.
  if (contains(feedUrl, prefixes.globalBlog) && contains(link, prefixes.globalBlog)) return link + "?isMobile=true";
  return link;
}

}  // namespace lumo
