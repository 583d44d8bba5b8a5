#pragma once
// Everything the play screen shows and keeps a handle to: the decision circles, the judgment
// image, score and combo labels, the life bar and its creature, the multiplier images and the
// coffin, the event animations and hints, the item slots and particles, and the menus. The play
// screen makes and replaces these; the handles let it take each away again.
#include <memory>

namespace engine {
class Sprite;
class Animation;
class LabelBMFont;
class ParticleSystem;
}  // namespace engine

namespace game {

class Menu;

struct PlayHud {
  using SpritePtr = std::shared_ptr<engine::Sprite>;
  using ParticlePtr = std::shared_ptr<engine::ParticleSystem>;
  using LabelPtr = std::shared_ptr<engine::LabelBMFont>;

  // the drums, the judgment and the counters
  SpritePtr decisionCircleUp, decisionCircleDown;
  SpritePtr judgment;
  ParticlePtr pgEffectQ, pgEffectP;
  LabelPtr limitTimeLabel1, limitTimeLabel2;  // score, combo
  SpritePtr spriteForLifeBar;
  SpritePtr spriteForEat;
  std::shared_ptr<engine::Animation> animationEat;

  // the multiplier
  SpritePtr spriteForComboAlert, spriteForCombo, spriteForCoffinImage;
  SpritePtr spriteForNozzle;

  // the special events
  SpritePtr spriteForBalloonAni, spriteForShakeAni;
  SpritePtr spriteForTutorial;
  ParticlePtr balloonEffect;

  // the items
  LabelPtr itemBonusSprite;
  SpritePtr upForSprite, middleForSprite, downForSprite;
  SpritePtr bombForSprite, shieldForSprite, psycheForSprite;
  ParticlePtr bombFailParticleQuard, bombSuccessParticleQuard, shieldLeftSuccessParticleQuard,
      shieldRightSuccessParticleQuard, shieldFailQuard, psycheFailParticleQuard, psycheSuccessParticleQuard;

  // the pause and interruption menus
  SpritePtr bgPauseSprite;
  std::shared_ptr<Menu> resumeMenu, restartMenu, backMenu;
};

}  // namespace game
