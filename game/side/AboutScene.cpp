#include "game/side/AboutScene.h"

#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "game/side/SideScreenParts.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/overlay.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

namespace game {

std::shared_ptr<AboutScene> AboutScene::create() { return initialized(std::make_shared<AboutScene>()); }

AboutScene::~AboutScene() {
  // However the screen goes, its scroll view does not stay over the next one.
  if (scrollView) scrollView->removeFromSuperview();
  engine::TextureCache::shared().removeAllTextures();
}

bool AboutScene::init() {
  app = GrulkBandAppDelegate::shared();
  iSize = engine::Director::shared().winSize();
  setTouchEnabled(true);
  addChild(backgroundSprite("background_image_2.png"), 0);

  // The picture is 900 points tall, but the content ends at 800: its last 100 points stay hidden.
  auto imageView = ui::ImageView::create(ui::Rect(0, 0, 308, 900), ui::Image::imageNamed("about_image_scroll.png"));
  scrollView = ui::ScrollView::create(ui::Rect(80, 40, 320, 280));
  scrollView->setContentSize(ui::Size(308, 800));
  scrollView->setBounces(true);
  scrollView->setScrollEnabled(true);
  scrollView->addSubview(imageView);
  // The toolkit's landscape layer over the game stands for the root view controller's view.
  ui::installOverlay();
  ui::Window::shared().presentationLayer()->addSubview(scrollView);
  // The frame is in the game's points. Where the toolkit's screen shows smaller than the game (the
  // tablet's), the view is scaled about its centre to stand over the same part of the game.
  const ui::Window& window = ui::Window::shared();
  const ui::AffineTransform toGame = window.orientedToWindow().then(window.windowToFrame());
  if (!ui::isIdentity(toGame) && toGame.b == 0 && toGame.c == 0 && toGame.a > 0) {
    const ui::Point centre = toGame.inverted().apply(ui::Point(80 + 320 / 2.0f, 40 + 280 / 2.0f));
    scrollView->setCenter(centre);
    scrollView->setTransform(ui::makeScale(1 / toGame.a, 1 / toGame.d));
  }

  makeButton();
  return true;
}

void AboutScene::makeButton() { addChild(backArrowMenu(screenAction(*this, &AboutScene::onBackScene)), 1); }

void AboutScene::onBackScene(MenuItem*) {
  engine::TextureCache::shared().removeUnusedTextures();
  if (scrollView) scrollView->removeFromSuperview();
  leaveByControl(ScreenId::Option);
}

}  // namespace game
