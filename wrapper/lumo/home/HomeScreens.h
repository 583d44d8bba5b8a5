#pragma once
// The Home tab's registration with the main window, the screens it opens that other parts of the
// tab library bring (the web page screen, the account settings, the avatar and comment change
// screens), and the pieces its screens share: the section header, the news link rule.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {
class ViewController;
}

namespace lumo {

class LumoMain;
class GamerInfoTableController;

// Makers of the screens the Home tab pushes but does not define; an empty maker pushes nothing.
struct HomeScreenFactory {
  // A web page with a title (`LumoWebViewController::initWithURLString:title:`).
  std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title)> webPage;
  // The account settings table (`AccountSettingTableController::initWithLumoMain:style:`).
  std::function<std::shared_ptr<ui::ViewController>(LumoMain* main)> accountSettings;
  // The public-avatar choice among the game characters, rooted at My page.
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<GamerInfoTableController>& root)>
      changePublicAvatar;
  // Makes and presents the picture source screen for the private or the public avatar over the
  // service's host view; false when it cannot be made.
  std::function<bool(const std::shared_ptr<GamerInfoTableController>& root, bool isPrivate)> avatarSources;
  // The comment change screen with the current comment.
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<GamerInfoTableController>& root,
                                                    const std::string& comment)>
      changeComment;

  static HomeScreenFactory& shared();
};

// Makes the main window's Home tab the front page's navigation controller.
void registerHomeTab();

// A 320 x 25 section header of the Home tab's tables: the gradation, the red mark centred up and
// down at x 10, and the white title (Helvetica 12) from x 17.
std::shared_ptr<ui::View> homeSectionHeader(const std::string& title);

// The screen's back button becomes a plain "Back" (looked up) before it pushes another screen.
void setBackButton(ui::ViewController& screen);
// Pushes the web page screen with the address and the title on `from`'s stack, after setting its
// back button. Only a web address (http, https) opens inside; false when nothing was pushed.
bool pushWebPage(ui::ViewController& from, const std::string& url, const std::string& title);

// The four settings of the news link rule.
struct NewsLinkPrefixes {
  std::string blogFeed;    // the outside blog service's feed host and "/"
  std::string makerBlog;   // the maker's blog host and "/"
  std::string mobilePost;  // the blog service's mobile post page (".../PostView.nhn")
  std::string globalBlog;  // the maker's global site and "/blog/"
  // From the settings "NewsBlogFeedPrefix", "NewsMakerBlogPrefix", "NewsMobilePostPage" and
  // "NewsGlobalBlogPrefix".
  static NewsLinkPrefixes fromSettings();
};

// The address a news item opens: on a tablet, a post of the maker's blog under the outside blog
// service's feed goes to the mobile post page, and a post of the global blog gets
// "?isMobile=true"; elsewhere, and on a phone, the link itself. An empty prefix never matches.
std::string newsLinkFor(const std::string& link, const std::string& feedUrl, bool isPad,
                        const NewsLinkPrefixes& prefixes = NewsLinkPrefixes::fromSettings());

}  // namespace lumo
