#pragma once
// The flag of a country, and the two slide-up sheets of the account screens: a country picker and
// a birthday picker, each under a black bar with a title and a "Done" button. The host adds a
// sheet to a view, then shows it; the sheet comes up from the bottom of that view, blocks the
// touches of the parent view while it shows, and slides away on "Done".
#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/window.h"

namespace lumo {

class FlagView : public ui::ImageView {
 public:
  static std::shared_ptr<FlagView> create(const ui::Rect& frame);
  explicit FlagView(const ui::Rect& frame) : ui::ImageView(frame) {}

  // The flag of an unordered index: its own picture, else its tile of the flag sheet; an index
  // outside 0-246 shows 246, the flag of no country.
  void changeImageByUnorderedIndex(int index);
  void changeImageBySortedIndex(int index);
};

// Every message is optional.
class CountryPickerViewDelegate {
 public:
  virtual ~CountryPickerViewDelegate() = default;
  virtual void willShowCountryPickerView() {}
  virtual void didShowCountryPickerView() {}
  virtual void willDoneCountryPickerView() {}
  virtual void didDoneCountryPickerView() {}
  // The sheet never sends it; hosts use it among themselves.
  virtual void countryChanged() {}
};

class DatePickerViewDelegate {
 public:
  virtual ~DatePickerViewDelegate() = default;
  virtual void willShowPickerView() {}
  virtual void didShowPickerView() {}
  virtual void willDonePickerView() {}
  virtual void didDonePickerView() {}
  virtual void dateChanged() {}
};

// What the two sheets share: the bar, the parent view, the slides. The desktop's Escape is its
// "Done" while it shows.
class PickerSheet : public ui::View, public ui::Cancellable {
 public:
  static constexpr double kSlideSeconds = 0.3;

  bool isShow() const { return isShow_; }
  void setShow(bool s) { isShow_ = s; }
  ui::NavigationBar* navigationBar() const { return navigationBar_.get(); }
  // `onDone:` (the bar's button) and `unload`.
  void onDone() { hide(); }
  void unload() { hide(); }
  bool cancelFromKeyboard() override;
  ~PickerSheet() override;

 protected:
  PickerSheet();
  // The bar with the title of the key; the sheet's frame from the picker's height.
  void buildBar(const std::string& titleKey);
  void finishFrame(float pickerHeight);
  void showOver(ui::View* parent);
  void hide();
  virtual void willShow() = 0;
  virtual void didShow() = 0;
  virtual void willDone() = 0;
  virtual void didDone() = 0;
  // The date sheet slides through the shared slide helper, the country sheet through its own
  // animation block; the motion is the same.
  virtual void slide(const ui::Rect& from, const ui::Rect& to, bool in) = 0;
  void slideEnded(bool in);

  ui::View* parentView_ = nullptr;
  std::shared_ptr<ui::NavigationBar> navigationBar_;
  bool isShow_ = false;
};

class CountryPickerView : public PickerSheet {
 public:
  // `init`.
  static std::shared_ptr<CountryPickerView> create();
  // `show:`.
  void show(ui::View* parent) { showOver(parent); }

  const std::shared_ptr<ui::PickerView>& picker() const { return picker_; }
  void setPicker(std::shared_ptr<ui::PickerView> p);
  void setDelegate(std::weak_ptr<CountryPickerViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<CountryPickerViewDelegate> delegate() const { return delegate_.lock(); }

 private:
  void willShow() override;
  void didShow() override;
  void willDone() override;
  void didDone() override;
  void slide(const ui::Rect& from, const ui::Rect& to, bool in) override;

  std::shared_ptr<ui::PickerView> picker_;
  std::weak_ptr<CountryPickerViewDelegate> delegate_;
};

class DatePickerView : public PickerSheet {
 public:
  // `init`: the picker runs from 1 January 1900 to the moment of construction.
  static std::shared_ptr<DatePickerView> create();
  void show(ui::View* parent) { showOver(parent); }

  double getDate() const { return picker_->date(); }
  void setDate(double date) { picker_->setDate(date); }
  ui::DatePicker* picker() const { return picker_.get(); }
  void setDelegate(std::weak_ptr<DatePickerViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<DatePickerViewDelegate> delegate() const { return delegate_.lock(); }
  // `onDatePickerValueChanged:`.
  void onDatePickerValueChanged();

 private:
  void willShow() override;
  void didShow() override;
  void willDone() override;
  void didDone() override;
  void slide(const ui::Rect& from, const ui::Rect& to, bool in) override;

  std::shared_ptr<ui::DatePicker> picker_;
  std::weak_ptr<DatePickerViewDelegate> delegate_;
};

}  // namespace lumo
