#pragma once
// Choosing a public avatar: a table with one section per category of the catalogue, each one row
// of avatar buttons, four to a line. A button shows its avatar's thumbnail, downloads the picture
// when its row is about to show (at most four attempts a cycle, never two requests at once) and
// marks itself when chosen. The picker is a base: the screen that changes the avatar derives from
// it and hears each choice through onPublicAvatarViewSelected().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/table_view_controller.h"
#include "wrapper/lumo/core/LumoConnection.h"

namespace lumo {

class LumoPublicAvatar;
class LumoPublicAvatarCategory;
class LumoPublicAvatars;
class LumoPublicAvatarView;

class LumoPublicAvatarViewDelegate {
 public:
  virtual ~LumoPublicAvatarViewDelegate() = default;
  virtual void onPublicAvatarViewSelected_category(LumoPublicAvatarView& view,
                                                   const std::shared_ptr<LumoPublicAvatarCategory>& category) {}
};

// The button of one avatar.
class LumoPublicAvatarView : public ui::Button {
 public:
  static constexpr uint32_t kTimeoutSeconds = 60;
  static constexpr int32_t kAttemptsPerCycle = 4;

  // `viewWithFrame:`: disabled with the default picture until its avatar has a thumbnail.
  static std::shared_ptr<LumoPublicAvatarView> viewWithFrame(const ui::Rect& frame);
  explicit LumoPublicAvatarView(const ui::Rect& frame);
  ~LumoPublicAvatarView() override;

  void setDelegate(std::weak_ptr<LumoPublicAvatarViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<LumoPublicAvatar>& avatar() const { return avatar_; }
  void setAvatar(std::shared_ptr<LumoPublicAvatar> avatar);
  const std::shared_ptr<LumoPublicAvatarCategory>& category() const { return category_; }
  void setCategory(std::shared_ptr<LumoPublicAvatarCategory> c) { category_ = std::move(c); }
  void setSelected(bool selected) override;
  bool isDownloading() const { return downloading_; }
  int32_t retries() const { return retries_; }
  const std::shared_ptr<LumoConnection>& connection() const { return connection_; }

  // One step of the download cycle: true when a request went out. Nothing while one is out.
  bool downloadAvatarImage();
  // The connection's end.
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error);

  // The button's picture for the selected state or not: the thumbnail with its frame; none
  // without a thumbnail.
  std::shared_ptr<ui::Image> getViewImage(bool selected) const;

 private:
  class ConnectionEnd;
  void setDefaultAvatarImage();
  void onSelected();
  void onReleased();

  std::weak_ptr<LumoPublicAvatarViewDelegate> delegate_;
  std::shared_ptr<LumoPublicAvatar> avatar_;
  std::shared_ptr<LumoPublicAvatarCategory> category_;
  std::shared_ptr<LumoConnection> connection_;
  std::shared_ptr<ConnectionEnd> end_;  // the connection's delegate, which reaches this button weakly
  int32_t retries_ = 0;
  bool downloading_ = false;
};

// One row: the buttons of one category.
class LumoPublicAvatarCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "avatar_cell_identifier";
  static std::shared_ptr<LumoPublicAvatarCell> create(const std::string& reuseIdentifier);
  explicit LumoPublicAvatarCell(const std::string& reuseIdentifier);

  // Where the row takes an avatar's button from (none: a new one each time).
  using ButtonSource = std::function<std::shared_ptr<LumoPublicAvatarView>(const std::shared_ptr<LumoPublicAvatar>&)>;

  void setDelegate(std::weak_ptr<LumoPublicAvatarViewDelegate> d) { delegate_ = std::move(d); }
  void setButtonSource(ButtonSource source) { source_ = std::move(source); }
  const std::shared_ptr<LumoPublicAvatarCategory>& category() const { return category_; }
  void setCategory(std::shared_ptr<LumoPublicAvatarCategory> c) { category_ = std::move(c); }
  // One button per avatar: x = (i mod 4) x 79 + 4, y = (i div 4) x 79 + 4, 75 x 75. False without
  // a category or a delegate.
  bool initializeSubviews();
  void resetSubviews();
  size_t numberOfSubviews() const { return buttons_.size(); }
  std::shared_ptr<LumoPublicAvatarView> getSubview(size_t index) const;

  // A row's height for n avatars: 79 a line of four plus 5; 0 for none.
  static float heightForAvatarCount(size_t count);

 private:
  std::weak_ptr<LumoPublicAvatarViewDelegate> delegate_;
  ButtonSource source_;
  std::shared_ptr<LumoPublicAvatarCategory> category_;
  std::vector<std::shared_ptr<LumoPublicAvatarView>> buttons_;
};

class LumoPublicAvatarPicker : public ui::TableViewController, public LumoPublicAvatarViewDelegate {
 public:
  // `initWithStyle:`: nothing shown until setShowAvatar(true).
  explicit LumoPublicAvatarPicker(ui::TableViewStyle style = ui::TableViewStyle::Plain) : ui::TableViewController(style) {}
  ~LumoPublicAvatarPicker() override;

  void viewDidLoad() override;
  void viewDidUnload() override;

  const std::shared_ptr<LumoPublicAvatars>& avatars() const { return avatars_; }
  void setAvatars(std::shared_ptr<LumoPublicAvatars> a) { avatars_ = std::move(a); }
  const std::shared_ptr<LumoPublicAvatarCategory>& selectedCategory() const { return selectedCategory_; }
  void setSelectedCategory(std::shared_ptr<LumoPublicAvatarCategory> c) { selectedCategory_ = std::move(c); }
  bool canShowAvatar() const { return showAvatar_; }
  void setShowAvatar(bool s) { showAvatar_ = s; }
  std::shared_ptr<LumoPublicAvatar> selectedAvatar() const;
  const std::shared_ptr<LumoPublicAvatarView>& selectedView() const { return selectedView_; }

  void onPublicAvatarViewSelected_category(LumoPublicAvatarView& view,
                                           const std::shared_ptr<LumoPublicAvatarCategory>& category) override;
  // The derived screen's hook after each choice.
  virtual void onPublicAvatarViewSelected() {}

  // ---- table
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableView_numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) override;
  void tableView_willDisplayCell_forRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& path) override;

 protected:
  void initUI_LumoPublicAvatarPicker();
  void uninitUI_LumoPublicAvatarPicker();

 private:
  std::shared_ptr<LumoPublicAvatarCategory> categoryAt(int section) const;
  // The button of an avatar, the same each time its row shows, so a download under way is not
  // asked for again and the chosen mark stays.
  std::shared_ptr<LumoPublicAvatarView> buttonFor(const std::shared_ptr<LumoPublicAvatar>& avatar);

  std::shared_ptr<LumoPublicAvatars> avatars_;
  std::vector<std::shared_ptr<LumoPublicAvatarView>> buttons_;
  std::shared_ptr<LumoPublicAvatarView> selectedView_;
  std::shared_ptr<LumoPublicAvatarCategory> selectedCategory_;
  bool showAvatar_ = false;
};

}  // namespace lumo
