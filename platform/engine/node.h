#pragma once
// The scene-graph node: a tree of nodes with z order, tags, geometry (position, anchor point,
// content size, scale, rotation), appearance (opacity, colour, visibility), its own running actions
// and timers, and the enter/exit life cycle of the running scene.
//
// Geometry: `position` is where the node's anchor point sits in its parent's space. The anchor
// point is a fraction of the content size ((0.5, 0.5) is the centre; sprites use it, so a sprite's
// position is its centre). Rotation is in degrees, clockwise. The node-to-parent transform is
// translate(position) * rotate * scale * translate(-anchor in points); a node that ignores its
// anchor for position (scenes and layers) keeps its anchor as the pivot of rotation and scale but
// places its bottom-left corner at `position`.
//
// Drawing is separate: a renderer walks the tree through children() (draw order: z, then arrival),
// visible(), opacity(), color() and nodeToWorldTransform(), calling draw() on each node. Opacity and
// colour are the node's own and are not inherited by children.
//
// Nodes are made through create() (std::make_shared), because actions and timers keep the node
// alive through shared_from_this() while they run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/types.h"

namespace engine {

class Action;
class Renderer;

class Node : public std::enable_shared_from_this<Node> {
 public:
  static constexpr int kInvalidTag = -1;
  using Ptr = std::shared_ptr<Node>;
  using TimerFunction = std::function<void(float dt)>;

  static std::shared_ptr<Node> create();
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // ---- tree ----
  // Adds `child` (z 0 / given z / given tag). A child that already has a parent is not added again.
  void addChild(const Ptr& child);
  void addChild(const Ptr& child, int z);
  void addChild(const Ptr& child, int z, int tag);
  // Removing a child that is not (any more) ours does nothing. `cleanup` also stops the child's
  // actions and timers, and those of its subtree.
  void removeChild(Node* child, bool cleanup = true);
  void removeChild(const Ptr& child, bool cleanup = true) { removeChild(child.get(), cleanup); }
  // Removes the first child with the tag (in draw order); nothing when none has it.
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  // Removes this node from its parent; nothing when it has none.
  void removeFromParent(bool cleanup = true);
  // First child (in draw order) with the tag, or null.
  Ptr getChildByTag(int tag) const;
  // Moves a child to another z; it goes after the children already at that z.
  void reorderChild(Node* child, int z);
  // Children in draw order: ascending z, equal z in order of arrival.
  const std::vector<Ptr>& children() const { return children_; }
  std::size_t childrenCount() const { return children_.size(); }
  Node* parent() const { return parent_; }

  int zOrder() const { return z_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  void* userData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }
  const std::shared_ptr<void>& userObject() const { return userObject_; }
  void setUserObject(std::shared_ptr<void> object) { userObject_ = std::move(object); }

  // ---- geometry ----
  Point position() const { return position_; }
  virtual void setPosition(Point p);
  void setPosition(float x, float y) { setPosition(Point(x, y)); }
  Point anchorPoint() const { return anchor_; }
  virtual void setAnchorPoint(Point anchor);
  Point anchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  bool ignoresAnchorPointForPosition() const { return ignoreAnchor_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  Size contentSize() const { return size_; }
  virtual void setContentSize(Size size);
  // scale() answers scaleX (the two should be equal when it is asked).
  float scale() const { return scaleX_; }
  void setScale(float s);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScaleX(float s);
  void setScaleY(float s);
  float rotation() const { return rotation_; }  // degrees, clockwise
  void setRotation(float degrees);

  // The node's rectangle in its parent's space (axis-aligned bounds of its content).
  Rect boundingBox() const;

  // Transforms (cached; recomputed only after a change of this node or an ancestor).
  const AffineTransform& nodeToParentTransform() const;
  AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
  const AffineTransform& nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
  Point convertToNodeSpace(Point world) const;
  Point convertToWorldSpace(Point local) const;
  // Relative to the anchor point instead of the bottom-left corner.
  Point convertToNodeSpaceAR(Point world) const;
  Point convertToWorldSpaceAR(Point local) const;

  // ---- appearance ----
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  uint8_t opacity() const { return opacity_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  Color3B color() const { return color_; }
  virtual void setColor(Color3B c) { color_ = c; }

  // Subclasses that show something override this; the renderer calls it with the node's world
  // transform already known (nodeToWorldTransform()).
  virtual void draw(Renderer& renderer) const {}

  // ---- life cycle ----
  // Called when the node joins / leaves the running scene (also for every descendant). Overrides
  // must call the base version: it starts (onEnter) and pauses (onExit) the node's actions and timers.
  virtual void onEnter();
  virtual void onExit();
  // Called on the entering scene's tree when its transition has finished / on the leaving scene's
  // tree when its transition starts. Without a transition: right after onEnter / before onExit.
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  bool isRunning() const { return running_; }
  // Stops every action and timer of this node and its subtree.
  virtual void cleanup();

  // ---- actions ----
  // Starts `action` on this node (the node must be held by a shared_ptr). Returns the action.
  std::shared_ptr<Action> runAction(const std::shared_ptr<Action>& action);
  void stopAllActions();
  void stopAction(const std::shared_ptr<Action>& action);
  // Stops the first running action with the tag.
  void stopActionByTag(int tag);
  // Stops every running action with the tag.
  void stopAllActionsByTag(int tag);
  std::shared_ptr<Action> getActionByTag(int tag) const;
  std::size_t numberOfRunningActions() const;

  // ---- timers ----
  // A timer is identified by its key: scheduling a key that is already scheduled only changes its
  // interval (and function), it never makes a second timer. interval 0 = every frame. The function
  // gets the time since its last call (engine time). repeat: -1 forever, n: n+1 calls in total;
  // delay: the first call comes after `delay` instead of `interval`.
  void schedule(const std::string& key, TimerFunction fn, float interval = 0, int repeat = -1,
                float delay = 0);
  // One call after `delay` seconds, then the timer is gone.
  void scheduleOnce(const std::string& key, TimerFunction fn, float delay);
  // Safe for a timer that is not scheduled and from inside any timer (also the one running).
  void unschedule(const std::string& key);
  void unscheduleAllTimers();
  bool isScheduled(const std::string& key) const;
  // The per-frame timer "update" that calls update(dt).
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // Pausing the target: timers and actions of this node stand still (not of its children).
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();
  bool isSchedulerPaused() const { return paused_; }

  // ---- engine internals (the scheduler calls these once per frame) ----
  void tickActions(float dt);
  void tickTimers(float dt);
  bool hasActionsOrTimers() const { return !actions_.empty() || !timers_.empty(); }
  bool registeredWithScheduler() const { return registered_; }
  void setRegisteredWithScheduler(bool r) { registered_ = r; }

 protected:
  void markTransformDirty();

 private:
  struct Timer {
    std::string key;
    TimerFunction fn;
    double interval = 0;
    double elapsed = 0;
    double delay = 0;
    int repeatsLeft = -1;  // -1 forever
    bool useDelay = false;
    bool removed = false;
    bool startedDuringTick = false;
    uint64_t startFrame = 0;
  };

  void insertChild(const Ptr& child, int z);
  void detachChild(std::size_t index, bool cleanup);
  void enterTree();  // onEnter through the subtree
  void exitTree();
  void registerWithScheduler();
  Timer* findTimer(const std::string& key);
  const Timer* findTimer(const std::string& key) const;
  void compactTimers();
  void compactActions();

  Node* parent_ = nullptr;
  std::vector<Ptr> children_;
  int z_ = 0;
  uint64_t arrival_ = 0;
  uint64_t nextArrival_ = 0;
  int tag_ = kInvalidTag;
  void* userData_ = nullptr;
  std::shared_ptr<void> userObject_;

  Point position_;
  Point anchor_;
  Size size_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchor_ = false;
  mutable AffineTransform localTransform_;
  mutable bool localDirty_ = true;
  mutable AffineTransform worldTransform_;
  mutable bool worldDirty_ = true;
  mutable uint64_t worldGeneration_ = 0;  // changes whenever worldTransform_ is recomputed
  mutable uint64_t parentGenerationSeen_ = 0;

  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_ = colors::white;

  bool running_ = false;
  bool paused_ = true;  // until the node enters the running scene
  bool registered_ = false;

  std::vector<std::shared_ptr<Action>> actions_;
  std::vector<Timer> timers_;
  int tickingActions_ = 0;  // > 0 while actions_ is being walked
  int tickingTimers_ = 0;
};

}  // namespace engine
