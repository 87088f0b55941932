/*
 * Draws a two-state glyph from one shared strip and keeps at most one button selected in each
 * group of a window. A left release or a program call goes to SetValue, which clears the group,
 * stores the value, repaints and raises Change last.
 */
#include "controls/option_button.h"

#include <QPainter>
#include <QPointer>

#include "resources/resources.h"

namespace {
constexpr const char* kDefaultCaption = "XP OptionButton";
constexpr uint32_t kKey = 0xFF00FF;

// The buttons only read their glyphs: the surface is made once for all of them.
std::shared_ptr<MemoryDC> GlyphSurface()
{
    static const std::shared_ptr<MemoryDC> surface = [] {
        const Picture strip = LoadResPicture("OPTIONBUTTON");
        // Without the resource the surface still has room for eight frames of 13 pixels, all in
        // the key colour, so nothing is drawn.
        auto dc = std::make_shared<MemoryDC>(strip ? strip->width() : 13, strip ? strip->height() : 104);
        // Filled first, so that transparent pixels of the strip keep the key colour and DrawGlyph
        // leaves them out.
        dc->Pixels().fill(ToQRgb(kKey));
        if (strip) {
            QPainter p(&dc->Pixels());
            p.drawImage(0, 0, strip->image);
        }
        return dc;
    }();
    return surface;
}

} // namespace

XP_OptionButton::XP_OptionButton(QWidget* parent)
    : GlyphCaptionControl(parent, kDefaultCaption, 8), picMain_(GlyphSurface())
{
    SurfaceWidget::SetBackColor(0xE2EFF1);
    hover_.Start();
}

void XP_OptionButton::SetEnabled(bool enabled)
{
    if (enabled == Enabled())
        return;
    GlyphCaptionControl::SetEnabled(enabled);
}

void XP_OptionButton::SetGroup(int16_t group)
{
    group_ = group;
    Notify("Group");
}

void XP_OptionButton::SetValue(bool value)
{
    if (value == value_)
        return;
    // Must run before value_ is set. The sweep includes this button, which is still False and
    // returns at once; set earlier, it would be cleared again.
    if (value)
        UncheckGroup();
    value_ = value;
    Notify("Value");
    UpdateHoverState(0);
    emit Change();
}

void XP_OptionButton::UncheckGroup()
{
    // Every option button of the window, whatever frame it sits in; a handler of one
    // button's Change may delete another, so each is held by a guarded pointer.
    const QList<XP_OptionButton*> all = window()->findChildren<XP_OptionButton*>();
    std::vector<QPointer<XP_OptionButton>> buttons(all.begin(), all.end());
    // findChildren does not return the window itself, so a button that is its own window is added.
    if (window() == this)
        buttons.insert(buttons.begin(), this);
    for (const QPointer<XP_OptionButton>& b : buttons)
        if (b && b->group_ == group_)
            b->SetValue(false);
}

void XP_OptionButton::DrawGlyph(int frame, int x, int y)
{
    const int fw = picMain_->Pixels().width(), fh = picMain_->Pixels().height() / glyphFrames_;
    TransparentBlt(hDC(), x, y, fw, fh, picMain_.get(), 0, frame * fh, fw, fh, kKey);
}

void XP_OptionButton::OnLeftRelease() { SetValue(true); }

void XP_OptionButton::ReadProperties(const PropertyBag& bag)
{
    // The value is stored directly below: loading neither clears the group nor raises Change.
    ReadCommon(bag, kDefaultCaption);
    group_ = static_cast<int16_t>(bag.Read<int32_t>("Group", 0));
    value_ = bag.Read<bool>("Value", false);
}

void XP_OptionButton::WriteProperties(PropertyBag& bag) const
{
    WriteCommon(bag, kDefaultCaption);
    bag.Write<int32_t>("Group", group_, 0);
    bag.Write<bool>("Value", value_, false);
}
