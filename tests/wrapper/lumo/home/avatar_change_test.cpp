// The avatar change screens against the fake service: the public avatar picker's catalogue and
// save, a picture from the picture folder as the private avatar, and My page's makers of both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/home/ChangeAvatarControllers.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/digests.h"

using lumo::ChangeAvatarWithSourcesController;
using lumo::ChangePublicAvatarController;
using lumo::LumoPublicAvatarCell;

namespace {

// My page as the avatar screens see it: it records the downloads it is asked for.
class RecordingRoot : public lumo::AvatarChangeRoot {
 public:
  explicit RecordingRoot(lumo::LumoMain* main) : main_(main) {}
  lumo::LumoMain* lumoMainModule() const override { return main_; }
  // Each download request is recorded as "public <url>" or "private <url>", with a missing url as
  // empty, so tests can compare the whole list in order.
  void requestPublicAvatarImage(const std::optional<std::string>& url) override {
    downloads.push_back("public " + url.value_or(""));
  }
  void requestPrivateAvatarImage(const std::optional<std::string>& url) override {
    downloads.push_back("private " + url.value_or(""));
  }
  std::vector<std::string> downloads;

 private:
  lumo::LumoMain* main_;
};

class AvatarChangeTest : public lumo_testing::ServiceModulesTest {
 protected:
  // The shared window is reset here and in TearDown so screens presented by one test do not remain
  // for the next.
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
    uid_ = bo.uid;
    // Two categories, five animals and one robot; the picker test's section count, row heights and
    // selected avatar depend on these counts and this order.
    world().addAvatarCategory({"animals", {{"cat", fake_.url("/avatars/public/cat_s.png")},
                                           {"dog", fake_.url("/avatars/public/dog_s.png")},
                                           {"owl", fake_.url("/avatars/public/owl_s.png")},
                                           {"fox", fake_.url("/avatars/public/fox_s.png")},
                                           {"elk", fake_.url("/avatars/public/elk_s.png")}}});
    world().addAvatarCategory({"robots", {{"bolt", fake_.url("/avatars/public/bolt_s.png")}}});
    mainModule();
    logIn("Bo", "secret");
    foundation::RunLoop::main().runFor(0.2);
    // The root is made after login so it wraps the logged-in main module.
    root_ = std::make_shared<RecordingRoot>(mainModule());
  }
  void TearDown() override {
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  // Looks the account up by uid on every call so checks read the fake service's current values.
  lumofake::Account& bo() { return *world().findUid(uid_); }
  size_t sent(const std::string& type) { return fake_.service().requestsOfType(type).size(); }
  // Runs the main loop for the given seconds so pending replies and timers can fire.
  static void settle(double seconds = 1) { foundation::RunLoop::main().runFor(seconds); }

  std::string uid_;
  std::shared_ptr<RecordingRoot> root_;
};

TEST_F(AvatarChangeTest, ThePublicPickerLoadsTheCatalogueOnceAndSavesTheChoice) {
  // Emptying the shared catalogue forces the picker to fetch it, so the count of one list request
  // is meaningful.
  lumo::LumoPublicAvatars::publicAvatarManager()->removeAll();
  auto screen = ChangePublicAvatarController::create(root_);
  auto nav = ui::NavigationController::create(screen);
  // Loading the views starts the catalogue request, and the screen reports working until its reply
  // has arrived.
  nav->view();
  screen->view();
  EXPECT_TRUE(screen->isWorking());
  settle(1);
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(sent("public_avatar_list"), 1u);
  auto& table = *screen->tableView();
  ASSERT_EQ(screen->numberOfSectionsInTableView(table), 2);
  // Five avatars need two lines, giving a 163-point row; the single robot fits on one line at 84
  // points.
  EXPECT_EQ(screen->tableView_heightForRowAtIndexPath(table, ui::IndexPath{0, 0}), 163.0f);  // 5 avatars: two lines
  EXPECT_EQ(screen->tableView_heightForRowAtIndexPath(table, ui::IndexPath{1, 0}), 84.0f);
  EXPECT_FALSE(screen->saveButton()->isEnabled());

  // Save does nothing before a choice.
  screen->savePublicAvatar();
  settle(0.2);
  EXPECT_EQ(sent("public_avatar_modify"), 0u);

  // Tapping subview 1 of the first row's cell selects dog, the second animal, and enables Save.
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(screen->tableView_cellForRowAtIndexPath(table, ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  cell->getSubview(1)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(screen->saveButton()->isEnabled());
  EXPECT_EQ(screen->selectedAvatar()->name(), "dog");
  // The private address from before the save decides below whether a private download must follow.
  const auto before = lumo::LumoUserMe::me()->privAvatarUrl();
  screen->saveButton()->trigger();
  // Calling save directly while the triggered request is still out must not send a second one.
  screen->savePublicAvatar();  // a second press while the first is out
  settle(1);
  ASSERT_EQ(sent("public_avatar_modify"), 1u);
  EXPECT_EQ(fake_.service().requestsOfType("public_avatar_modify")[0].field("pubavatar"),
            std::optional<std::string>(fake_.url("/avatars/public/dog_s.png")));
  EXPECT_EQ(bo().pubavatar, fake_.url("/avatars/public/dog_s.png"));
  EXPECT_EQ(lumo::LumoUserMe::me()->pubAvatarUrl(), std::optional<std::string>(bo().pubavatar));
  // The public picture is downloaded; the private one only when its address changed.
  ASSERT_FALSE(root_->downloads.empty());
  EXPECT_EQ(root_->downloads[0], "public " + bo().pubavatar);
  // One download when the private address was set, non-empty and unchanged by the save; otherwise
  // a private download follows the public one, giving two.
  EXPECT_EQ(root_->downloads.size(), before == std::optional<std::string>(bo().privavatar) && before && !before->empty() ? 1u : 2u);

  // A second opening finds the catalogue and asks nothing.
  auto again = ChangePublicAvatarController::create(root_);
  again->view();
  settle(0.2);
  EXPECT_EQ(sent("public_avatar_list"), 1u);
  EXPECT_TRUE(again->canShowAvatar());
}

TEST_F(AvatarChangeTest, APictureFromTheFolderBecomesThePrivateAvatar) {
  // The fixture picture is copied into a temporary folder, and the settings' PicturesFolder is
  // pointed at it so the photo library lists it.
  testing_support::TempDataDir pictures;
  std::filesystem::copy_file(std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png",
                             pictures.path() / "avatar.png");
  foundation::Dictionary values = foundation::Settings::shared().all();
  values["PicturesFolder"] = pictures.path().string();
  foundation::Settings::overrideForTests(values);

  auto host = ui::ViewController::create();
  ui::Window::shared().rootView()->addSubview(host->view());
  auto screen = ChangeAvatarWithSourcesController::create(root_, true);
  ASSERT_TRUE(screen);
  // Presenting on the host makes the screen the host's modal controller, which the final check
  // expects to be cleared.
  screen->PresentViewControllerAnimated(host);
  EXPECT_EQ(host->modalViewController(), screen);
  auto& sources = *screen->avatarPicker()->avatarViewController();
  // Save without a picture sends nothing.
  screen->savePrivateAvatar();
  settle(0.2);
  EXPECT_EQ(sent("private_avatar_modify"), 0u);

  // onPhotoLibrary creates the image picker; picking the file by name and settling loads it as the
  // avatar image.
  sources.onPhotoLibrary();
  ASSERT_TRUE(sources.imagePicker());
  ASSERT_TRUE(sources.imagePicker()->pickPictureNamed("avatar.png"));
  settle(1);
  ASSERT_TRUE(screen->avatarPicker()->avatarImage());
  sources.saveButton()->trigger();
  EXPECT_TRUE(screen->isWorking());
  // The second trigger comes while the first save is still working, and the request count below
  // must still be one.
  sources.saveButton()->trigger();  // a double tap
  settle(1);
  ASSERT_EQ(sent("private_avatar_modify"), 1u);
  const auto request = fake_.service().requestsOfType("private_avatar_modify")[0];
  EXPECT_EQ(request.field("avatartype"), std::optional<std::string>("image"));
  // The avatar field is base64 of the uploaded bytes; 0xFF 0xD8 at the start marks a JPEG, so the
  // PNG was re-encoded, and avatarhash is the MD5 of the decoded bytes, not of the base64 text.
  const std::string jpeg = foundation::base64Decoded(request.field("avatar").value_or("")).value_or("");
  ASSERT_GT(jpeg.size(), 3u);
  EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
  EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);  // a JPEG
  EXPECT_EQ(request.field("avatarhash"), std::optional<std::string>(utilities::getMD5(jpeg)));
  // After the reply the logged-in user takes the service's new private address and only a private
  // download is asked for.
  EXPECT_EQ(lumo::LumoUserMe::me()->privAvatarUrl(), std::optional<std::string>(bo().privavatar));
  EXPECT_EQ(root_->downloads, std::vector<std::string>{"private " + bo().privavatar});
  EXPECT_EQ(host->modalViewController(), nullptr);  // dismissed after the reply
}

TEST_F(AvatarChangeTest, APictureSaveGivesUpAfterSixtySeconds) {
  auto host = ui::ViewController::create();
  ui::Window::shared().rootView()->addSubview(host->view());
  // An empty Sources set and an image set directly let the test save without any picker.
  auto screen = ChangeAvatarWithSourcesController::create(root_, false, lumo::LumoAvatarSourcesViewController::Sources{});
  ASSERT_TRUE(screen);
  screen->PresentViewControllerAnimated(host);
  screen->avatarPicker()->setAvatarImage(ui::Image::imageWithContentsOfFile(
      (std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png").string()));
  // NoAnswer keeps the fake from ever replying, so only the screen's own timeout ends the save:
  // still working at 59 seconds, done by 61.
  fake_.service().setFault("private_avatar_modify", lumofake::Fault::NoAnswer);
  screen->onSave();
  ASSERT_TRUE(screen->isWorking());
  settle(59);
  EXPECT_TRUE(screen->isWorking());
  settle(2);
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(host->modalViewController(), nullptr);  // a failed save closes the screen, silently
  // The failed save asks for no download.
  EXPECT_TRUE(root_->downloads.empty());
  // Cancel sends nothing.
  auto other = ChangeAvatarWithSourcesController::create(root_, true, lumo::LumoAvatarSourcesViewController::Sources{});
  other->PresentViewControllerAnimated(host);
  other->onCancel();
  settle(1);
  EXPECT_EQ(host->modalViewController(), nullptr);
  EXPECT_EQ(sent("private_avatar_modify"), 1u);
}

// A reply to the private avatar request whose type is "public" updates only the public address and
// asks only for a public download.
TEST_F(AvatarChangeTest, APublicTypeReplyChangesOnlyThePublicAvatar) {
  auto me = lumo::LumoUserMe::me();
  me->setPubAvatarUrl(std::string("http://old/pub_s.png"));
  me->setPrivAvatarUrl(std::string("http://old/priv_s.png"));
  auto reply = std::make_shared<lumo::LumoMainResponseModifyPrivateAvatar>();
  reply->succeeded(true);
  reply->setAvatarType(std::string("public"));
  reply->setAvatarUrl(std::string("http://new/pub_s.png"));
  EXPECT_TRUE(lumo::applyModifyPrivateAvatarReply(reply, root_.get()));
  EXPECT_EQ(me->pubAvatarUrl(), std::optional<std::string>("http://new/pub_s.png"));
  EXPECT_EQ(me->privAvatarUrl(), std::optional<std::string>("http://old/priv_s.png"));
  EXPECT_EQ(root_->downloads, std::vector<std::string>{"public http://new/pub_s.png"});
  // The address already stored downloads nothing; an unsuccessful reply or none changes nothing.
  EXPECT_TRUE(lumo::applyModifyPrivateAvatarReply(reply, root_.get()));
  reply->succeeded(false);
  EXPECT_FALSE(lumo::applyModifyPrivateAvatarReply(reply, root_.get()));
  EXPECT_FALSE(lumo::applyModifyPrivateAvatarReply(nullptr, root_.get()));
  // One download in all shows that the repeated address and the two failed applies asked for none.
  EXPECT_EQ(root_->downloads.size(), 1u);
}

TEST_F(AvatarChangeTest, MyPageOpensTheAvatarScreensThroughTheHomeFactory) {
  // Registering fills the shared factory's changePublicAvatar and avatarSources; both are cleared
  // at the end so later tests find them unset.
  lumo::registerAvatarScreens();
  auto page = lumo::GamerInfoTableController::create(mainModule());
  auto& factory = lumo::HomeScreenFactory::shared();
  ASSERT_TRUE(factory.changePublicAvatar && factory.avatarSources);
  auto picker = std::dynamic_pointer_cast<ChangePublicAvatarController>(factory.changePublicAvatar(page));
  ASSERT_TRUE(picker);
  // The picker works on the shared public avatar manager, not on a catalogue of its own.
  EXPECT_EQ(picker->avatars(), lumo::LumoPublicAvatars::publicAvatarManager());
  // The picture screen goes up on the service's host controller and stands for My page.
  const auto& host = manager().lumoViewController();
  ui::Window::shared().rootView()->addSubview(host->view());
  // avatarSources returns true and presents the private picture screen modally on the host, where
  // onCancel then dismisses it.
  EXPECT_TRUE(factory.avatarSources(page, true));
  auto shown = std::dynamic_pointer_cast<ChangeAvatarWithSourcesController>(host->modalViewController());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isPrivate());
  shown->onCancel();
  settle(1);
  EXPECT_EQ(host->modalViewController(), nullptr);
  factory.changePublicAvatar = nullptr;
  factory.avatarSources = nullptr;
}

}  // namespace
