// The skinned slider: a horizontal or vertical track, a thumb for the value, ticks on
// one or both sides, paging by track presses with auto-repeat, and a thumb drag that
// snaps to whole values.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/auto_repeat.h"
#include "controls/hover.h"
#include "platform/ui/user_control.h"

class XP_Slider;

// The thumb: takes the keyboard focus and the thumb's mouse input.
class SliderThumb : public PictureBox {
    Q_OBJECT
public:
    explicit SliderThumb(XP_Slider* owner);

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnKeyUp(int16_t keyCode, int16_t shift) override;
    void OnCancelMode() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    XP_Slider* owner_;
};

class XP_Slider : public UserControl {
    Q_OBJECT
public:
    explicit XP_Slider(QWidget* parent = nullptr);

    // Repaints background, track and ticks (not the thumb).
    void PaintTrack();
    // A host surface whose picture at (x, y) is copied under the track by PaintTrack.
    void SetBgDC(SurfaceWidget* object, int32_t x, int32_t y);

    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t colour);
    void SetEnabled(bool enabled);
    int32_t LargeChange() const { return largeChange_; }
    void SetLargeChange(int32_t value);
    int32_t Max() const { return max_; }
    void SetMax(int32_t value);
    int32_t Min() const { return min_; }
    void SetMin(int32_t value);
    const Picture& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(Picture icon);
    int32_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(int32_t pointer);
    int32_t OLEDropMode() const { return SurfaceWidget::OLEDropMode(); }
    void SetOLEDropMode(int32_t mode);
    int32_t Orientation() const { return orientation_; }
    void SetOrientation(int32_t orientation);
    const Picture& GetPicture() const { return BackgroundPicture(); }
    void SetPicture(Picture picture);
    int32_t SmallChange() const { return smallChange_; }
    void SetSmallChange(int32_t value);
    uint32_t TickColor() const { return tickColor_; }
    void SetTickColor(uint32_t colour);
    int32_t TickFrequency() const { return tickFrequency_; }
    void SetTickFrequency(int32_t value);
    int32_t TickStyle() const { return tickStyle_; }
    void SetTickStyle(int32_t style);
    int32_t Value() const { return value_; }
    void SetValue(int32_t value);

    SliderThumb* Thumb() { return thumb_; }

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Change();
    void Scroll();
    void MouseOut();

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnResize() override;
    void OnShow() override;
    void OnCancelMode() override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class SliderThumb;

    struct ThumbSkin {
        Picture strip;
        int32_t left, top, right, bottom;  // nine-slice margins
        int32_t frameHeight, frameWidth;
    };

    int32_t GetTrackOffset() const;
    ThumbSkin SelectThumbSkin() const;
    void LayoutThumb();
    void UpdateThumbPos();
    void DrawThumb(int32_t state);
    // Thumb position along the track for a value: the near edge between the margins.
    int32_t PositionOf(int64_t value) const;
    void DrawTick(double x1, double x2, double y1, double y2);
    void SwapDimensions();
    void RaiseChange();
    void Notify(const char* name) { emit PropertyChanged(name); }

    // Thumb input.
    void ThumbDown(int16_t button, int16_t shift, float x, float y);
    void ThumbMove(int16_t button, int16_t shift, float x, float y);
    void ThumbUp(int16_t button, int16_t shift, float x, float y);
    void ThumbKeyDown(int16_t keyCode, int16_t shift);
    void ThumbKeyUp(int16_t keyCode, int16_t shift);
    void DragThumb(int32_t x, int32_t y);
    void HoverThumb(int16_t button);
    void PageTick();
    // A key or the mouse was lost without its release (focus loss, hide, disable, cancel).
    void DropHeldState();

    SliderThumb* thumb_;
    PictureBox* temp_;
    Picture track_, trackV_, top_, bottom_, horizontal_, left_, right_, vertical_;
    AutoRepeat changer_;
    HoverTracker hover_;

    uint32_t backColor_ = 0x00EDE9EB;
    int32_t largeChange_ = 5;
    int32_t max_ = 10;
    int32_t min_ = 0;
    Picture mouseIcon_;
    int32_t mousePointer_ = 0;
    int32_t orientation_ = 0;
    int32_t smallChange_ = 1;
    uint32_t tickColor_ = 0x0092A1A1;
    int32_t tickFrequency_ = 1;
    int32_t tickStyle_ = 0;
    int32_t value_ = 0;
    int16_t pressed_ = 0;
    bool keyHeld_ = false;
    int32_t pageDir_ = 0;
    int32_t pressX_ = 0;
    int32_t pressY_ = 0;
    int32_t pressValue_ = 0;
    SurfaceWidget* back_ = nullptr;
    int32_t backX_ = 0;
    int32_t backY_ = 0;
};
