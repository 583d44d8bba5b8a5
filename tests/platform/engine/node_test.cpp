#include "platform/engine/node.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(NodeTest, ChildrenInZThenArrivalOrder) {
  auto root = Node::create();
  auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
  root->addChild(a, 1);
  root->addChild(b, 0);
  root->addChild(c, 1);
  root->addChild(d, -1);
  std::vector<Node*> order;
  for (auto& child : root->children()) order.push_back(child.get());
  EXPECT_EQ(order, (std::vector<Node*>{d.get(), b.get(), a.get(), c.get()}));
  root->reorderChild(a.get(), 1);  // goes after c
  EXPECT_EQ(root->children().back(), a);
}

TEST(NodeTest, TagLookupAndRemovalTwiceIsHarmless) {
  auto root = Node::create();
  auto a = Node::create();
  root->addChild(a, 0, 7);
  EXPECT_EQ(root->getChildByTag(7), a);
  EXPECT_EQ(root->getChildByTag(8), nullptr);
  root->removeChildByTag(7);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(root->childrenCount(), 0u);
  a->removeFromParent();
  root->removeChild(a);
  root->removeChildByTag(7);
  EXPECT_EQ(root->childrenCount(), 0u);
}

TEST(NodeTest, TransformsAndSpaceConversion) {
  auto parent = Node::create();
  parent->setPosition(100, 50);
  auto child = Node::create();
  child->setContentSize(Size(40, 20));
  child->setAnchorPoint(Point(0.5f, 0.5f));
  child->setPosition(10, 10);
  parent->addChild(child);
  // The child's centre sits at its position.
  Point centre = child->convertToWorldSpace(Point(20, 10));
  EXPECT_FLOAT_EQ(centre.x, 110);
  EXPECT_FLOAT_EQ(centre.y, 60);
  EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
  // Scale and a clockwise quarter turn about the centre.
  child->setScale(2);
  child->setRotation(90);
  Point rightEdge = child->convertToWorldSpace(Point(40, 10));  // 20 right of centre, unscaled
  EXPECT_NEAR(rightEdge.x, 110, 1e-4);
  EXPECT_NEAR(rightEdge.y, 60 - 40, 1e-4);
  Point back = child->convertToNodeSpace(rightEdge);
  EXPECT_NEAR(back.x, 40, 1e-4);
  EXPECT_NEAR(back.y, 10, 1e-4);
  // A change of the parent reaches the cached world transform of the child.
  parent->setPosition(0, 0);
  EXPECT_NEAR(child->convertToWorldSpace(Point(20, 10)).x, 10, 1e-4);
}

TEST(NodeTest, IgnoringAnchorPlacesTheCorner) {
  auto layer = Node::create();
  layer->setContentSize(Size(480, 320));
  layer->setAnchorPoint(Point(0.5f, 0.5f));
  layer->setIgnoreAnchorPointForPosition(true);
  EXPECT_EQ(layer->convertToWorldSpace(Point(0, 0)), Point(0, 0));
  layer->setScale(0.5f);  // pivot stays the centre
  Point corner = layer->convertToWorldSpace(Point(0, 0));
  EXPECT_FLOAT_EQ(corner.x, 120);
  EXPECT_FLOAT_EQ(corner.y, 80);
}

}  // namespace
}  // namespace engine
