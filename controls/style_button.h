// The skinned push button: every look comes from one skin strip of state frames
// (normal, hover, pressed, disabled, focus) painted by the nine-slice rule, with an
// optional icon and a word-wrapped caption over it. One class serves push, toggle
// and option buttons; with Animation on, hover comes and goes in an 8-step fade.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/timers.h"
#include "platform/ui/user_control.h"

class StyleButton : public UserControl {
    Q_OBJECT
public:
    enum ControlKind { kPush = 0, kToggle = 1, kOption = 2 };
    enum Look { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    static constexpr uint32_t kBackColour = 0xEBEBEB;
    static constexpr uint32_t kIconKey = 0xFF00FF;
    // The built-in skin strip of the resources.
    static constexpr const char* kDefaultSkin = "stylebutton";

    explicit StyleButton(QWidget* parent = nullptr);
    ~StyleButton() override;

    // --- Properties ---------------------------------------------------------------
    int32_t AlignPicture() const { return alignPicture_; }
    void SetAlignPicture(int32_t align);
    bool Animation() const { return animation_; }
    void SetAnimation(bool on) { animation_ = on; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int32_t ControlType() const { return controlType_; }
    void SetControlType(int32_t type);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    // The caption's font (its styles are overwritten at every drawing).
    const FontSpec& Font() const { return UserControl::Font(); }
    void SetFont(const FontSpec& font);

    bool FontBoldUp() const { return boldUp_; }
    bool FontBoldDown() const { return boldDown_; }
    bool FontBoldMove() const { return boldMove_; }
    bool FontItalicUp() const { return italicUp_; }
    bool FontItalicDown() const { return italicDown_; }
    bool FontItalicMove() const { return italicMove_; }
    bool FontUnderlineUp() const { return underlineUp_; }
    bool FontUnderlineDown() const { return underlineDown_; }
    bool FontUnderlineMove() const { return underlineMove_; }
    void SetFontBoldUp(bool v) { SetFlag(boldUp_, v); }
    void SetFontBoldDown(bool v) { SetFlag(boldDown_, v); }
    void SetFontBoldMove(bool v) { SetFlag(boldMove_, v); }
    void SetFontItalicUp(bool v) { SetFlag(italicUp_, v); }
    void SetFontItalicDown(bool v) { SetFlag(italicDown_, v); }
    void SetFontItalicMove(bool v) { SetFlag(italicMove_, v); }
    void SetFontUnderlineUp(bool v) { SetFlag(underlineUp_, v); }
    void SetFontUnderlineDown(bool v) { SetFlag(underlineDown_, v); }
    void SetFontUnderlineMove(bool v) { SetFlag(underlineMove_, v); }

    uint32_t ForeColor() const { return foreColor_; }
    uint32_t ForeColorDisabled() const { return foreColorDisabled_; }
    uint32_t ForeColorDown() const { return foreColorDown_; }
    uint32_t ForeColorMove() const { return foreColorMove_; }
    void SetForeColor(uint32_t c) { SetColour(foreColor_, c); }
    void SetForeColorDisabled(uint32_t c) { SetColour(foreColorDisabled_, c); }
    void SetForeColorDown(uint32_t c) { SetColour(foreColorDown_, c); }
    void SetForeColorMove(uint32_t c) { SetColour(foreColorMove_, c); }

    int16_t Group() const { return group_; }
    void SetGroup(int16_t group) { group_ = group; }
    const QWidget* hWnd() const { return this; }
    // The icon (magenta is transparent in it).
    const ::Picture& Picture() const { return icon_; }
    void SetPicture(::Picture icon);
    bool Value() const { return value_; }
    void SetValue(bool value);
    bool ValueMouseDown() const { return valueMouseDown_; }
    void SetValueMouseDown(bool on) { valueMouseDown_ = on; }

    // --- Methods --------------------------------------------------------------------
    // Each margin of 0 or more replaces that content margin, a negative one keeps it.
    void SetContentMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // The skin strip of imageCount frames with its nine-slice margins (negative ones
    // kept). An empty picture keeps the old strip; an imageCount below 1 keeps the old
    // strip and count, since every frame height divides by it.
    void SetButtonPicture(::Picture skin, int32_t left, int32_t right, int32_t top, int32_t bottom,
                          int32_t imageCount);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // --- Inspection (tests) ------------------------------------------------------------
    int32_t DisplayState() const { return state_; }
    int32_t FadeStep() const { return fadeStep_; }
    // The frame of the strip painted last.
    int32_t PaintedFrame() const { return paintedFrame_; }
    int32_t ImageCount() const { return imageCount_; }
    bool KeyHeld() const { return keyDown_; }
    bool PollRunning() const { return poll_.Enabled(); }
    bool HasSnapshot() const { return snapshot_ != nullptr; }

signals:
    void MouseOut();
    void Change();
    void Uncheck();
    void Check();

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnKeyUp(int16_t keyCode, int16_t shift) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnResize() override;
    void OnShow() override;
    void OnCancelMode() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum MouseKind { kPress = 0, kMove = 1, kRelease = 2 };

    void SetFlag(bool& field, bool value);
    void SetColour(uint32_t& field, uint32_t value);
    void Redraw();
    void UpdateState(bool force);
    int32_t ComputeState() const;
    void DrawState(int32_t state);
    int32_t DrawSkin(int32_t state);
    void DrawContent(int32_t frame);
    void TakeSnapshot();
    void DeleteSnapshot() { snapshot_.reset(); }
    bool IsMouseOver() const;
    void MouseAction(int16_t button, int kind);
    // True when Value changed.
    bool ToggleValue();
    void UncheckGroup();
    void Tick();
    bool FadePending() const;
    void RunFade();
    // The key-held state goes, with its pressed look (focus loss, hide, disable).
    void DropKeyHeld();

    // Stored properties.
    int32_t alignPicture_ = 0;
    bool animation_ = false;
    std::string caption_;
    int32_t controlType_ = kPush;
    bool boldUp_ = false, boldDown_ = false, boldMove_ = false;
    bool italicUp_ = false, italicDown_ = false, italicMove_ = false;
    bool underlineUp_ = false, underlineDown_ = false, underlineMove_ = false;
    uint32_t foreColor_ = 0, foreColorDisabled_ = 0, foreColorDown_ = 0, foreColorMove_ = 0;
    int16_t group_ = 0;
    ::Picture icon_;
    bool value_ = false;
    bool valueMouseDown_ = false;

    // Skin and layout.
    ::Picture skin_;
    int32_t imageCount_ = 5;
    int32_t sizeLeft_ = 7, sizeRight_ = 7, sizeTop_ = 7, sizeBottom_ = 7;
    int32_t contentLeft_ = 2, contentRight_ = 2, contentTop_ = 2, contentBottom_ = 2;

    // Run-time state.
    int16_t leftHeld_ = 0;
    bool keyDown_ = false;
    bool hover_ = false;
    bool focus_ = false;
    int32_t state_ = kNormal;
    int32_t fadeStep_ = 0;
    uint32_t fadeTime_ = 0;
    int32_t paintedFrame_ = 0;
    std::unique_ptr<MemoryDC> snapshot_;
    int snapWidth_ = 0, snapHeight_ = 0;
    // The press in progress was cancelled from inside its own MouseDown handler.
    bool pressCancelled_ = false;
    // This release raised Click itself, so the click the layer reports after it is dropped.
    bool clickRaised_ = false;
    HoverTimer poll_;
};
