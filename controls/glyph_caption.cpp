/*
 * Wraps a caption to a width and paints a glyph with that caption beside it for controls whose
 * value and glyph strip a derived class supplies. Property setters, mouse handlers and the hover
 * tracker all end in DrawState, which lays everything out afresh from the current size, font and
 * caption. The look comes from pressed_, the pointer's position and the enabled state, combined in
 * UpdateHoverState. A left release inside the control ends in OnLeftRelease, where the derived
 * class acts on it.
 */
#include "controls/glyph_caption.h"

#include <algorithm>
#include <cmath>

#include <QRect>
#include <QStringList>

#include "platform/ui/input.h"

// Lines that are complete go to result, the line being built is in pending. With one unit a
// character and maxWidth 5, "ab cdefghij k" gives the lines "ab", "cdefg", "hij" and "k": the long
// word is cut, and its last piece is flushed, so "k" does not join it.
QString WrapCaption(const QString& text, int maxWidth, const std::function<int(const QString&)>& width)
{
    auto fits = [&](const QString& s) { return width(s) <= maxWidth; };
    if (fits(text))
        return text;
    const QString crlf = QStringLiteral("\r\n");
    // Blanks in a row give empty words here. Inside a line they put the blanks back; at the start
    // of a line they vanish, since pending is still empty.
    const QStringList words = text.split(QLatin1Char(' '));
    QString result, pending;
    auto flush = [&] {
        if (result.isEmpty())
            result = pending;
        else
            result += crlf + pending;
        pending.clear();
    };
    // Pieces as long as fit; the last one is flushed at the word's end.
    auto pieces = [&](const QString& word) {
        const qsizetype n = word.size();
        // The extra round at i == n has an empty c and serves only to flush the rest. The index
        // advances even when a single character is too wide, so a tiny or negative maxWidth still
        // ends the loop.
        for (qsizetype i = 0; i <= n; ++i) {
            const QString c = i < n ? QString(word.at(i)) : QString();
            if (!fits(pending + c) || i == n)
                flush();
            pending += c;
        }
    };
    if (words.size() == 1) {
        pieces(words.front());
        return result;
    }
    for (qsizetype k = 0; k < words.size();) {
        const QString& word = words.at(k);
        if (fits(word)) {
            if (pending.isEmpty())
                pending = word;
            else if (fits(pending + QLatin1Char(' ') + word))
                pending += QLatin1Char(' ') + word;
            else {
                // The flush empties pending, so the repeated round takes the first branch and k
                // moves on.
                flush();
                continue;  // the same word starts the new line
            }
        } else {
            // The break goes into pending itself, not through flush. The width function must
            // therefore measure text of several lines by its widest one.
            if (!pending.isEmpty())
                pending += crlf;
            pieces(word);
        }
        ++k;
    }
    if (!pending.isEmpty())
        flush();
    return result;
}

FontSpec GlyphCaption_DefaultFont()
{
    FontSpec font;
    font.Name = "Verdana";
    font.Size = 8.25;
    font.Charset = 204;
    return font;
}

GlyphCaptionControl::GlyphCaptionControl(QWidget* parent, const char* caption, int glyphFrames)
    : UserControl(parent), glyphFrames_(glyphFrames), caption_(caption),
      hover_(
          this, [this] { return PointerOver(); }, [this] { DrawState(kLookNormal); }, [this] { emit MouseOut(); })
{
    // The base setter below stores the font without this class's PropertyChanged and repaint.
    // Painting needs ValueFrameBase and DrawGlyph, which cannot reach the derived class during
    // construction.
    TakeTabFocus();
    SurfaceWidget::SetFont(GlyphCaption_DefaultFont());
}

// --- Properties -------------------------------------------------------------------

void GlyphCaptionControl::SetAligment(int32_t aligment)
{
    // Only the two sides exist; other values would place the glyph outside.
    aligment_ = aligment == 1 ? 1 : 0;
    Notify("Aligment");
    DrawState(kLookNormal);
}

// Switching it on lets DrawState set the width from the caption; switching it off leaves the last
// width and wraps the caption into it.
void GlyphCaptionControl::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    Notify("AutoSize");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetBackColor(uint32_t colour)
{
    // The qualified name reaches the base setter; unqualified, the method would call itself.
    SurfaceWidget::SetBackColor(colour);
    Notify("BackColor");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetBackPicture(Picture picture)
{
    backPicture_ = std::move(picture);
    Notify("BackPicture");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Notify("Caption");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetEnabled(bool enabled)
{
    // Must come before DrawState, which picks the frame and the text colour by isEnabled().
    setEnabled(enabled);
    Notify("Enabled");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetFont(const FontSpec& font)
{
    SurfaceWidget::SetFont(font);
    Notify("Font");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetForeColor(uint32_t colour)
{
    foreColor_ = colour;
    Notify("ForeColor");
    DrawState(kLookNormal);
}

// No repaint here or for the pressed colour: the normal look uses neither, so they show at the
// next hover or press.
void GlyphCaptionControl::SetForeColorMove(uint32_t colour)
{
    foreColorMove_ = colour;
    Notify("ForeColorMove");
}

void GlyphCaptionControl::SetForeColorDown(uint32_t colour)
{
    foreColorDown_ = colour;
    Notify("ForeColorDown");
}

void GlyphCaptionControl::SetForeColorDisabled(uint32_t colour)
{
    foreColorDisabled_ = colour;
    Notify("ForeColorDisabled");
    DrawState(kLookNormal);
}

void GlyphCaptionControl::SetMouseIcon(Picture icon)
{
    SurfaceWidget::SetMouseIcon(std::move(icon));
    Notify("MouseIcon");
}

void GlyphCaptionControl::SetMousePointer(int16_t pointer)
{
    SurfaceWidget::SetMousePointer(pointer);
    Notify("MousePointer");
}

void GlyphCaptionControl::SetOLEDropMode(int16_t mode)
{
    SurfaceWidget::SetOLEDropMode(mode);
    Notify("OLEDropMode");
}

// --- Painting -----------------------------------------------------------------------

void GlyphCaptionControl::DrawState(int look)
{
    constexpr int w = 13, h = 13;
    const int d = isEnabled() ? 0 : 1;
    // The disabled glyph has one look only: a hover or pressed offset would pick
    // another value's frame (or one past the strip).
    if (d == 1)
        look = kLookNormal;
    // Hidden, nothing is drawn (showing draws the normal look); an automatic width still follows.
    lastLook_ = look;
    if (!isVisible() && !autoSize_)
        return;

    const QFont& qfont = hDC()->QtFont();
    // The widest line counts, not the sum. The replacement works on a copy because
    // QString::replace changes its object, and CR LF becomes one character to split at.
    auto width = [&qfont](const QString& s) {
        int widest = 0;
        for (const QString& line : QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n")).split('\n'))
            widest = std::max(widest, Font_TextWidth(qfont, line));
        return widest;
    };
    std::string text;
    if (autoSize_) {
        // Glyph, a gap of 4 and the text: a caption 60 pixels wide makes the control 77 wide.
        // Without a caption the glyph stands alone, with no gap.
        const int cw = caption_.empty() ? w : width(QString::fromStdString(caption_)) + w + 4;
        SetWidthTwips(cw * kTwipsPerPixel);
        text = caption_;
    } else {
        // At a width of 100 the lines may be 83 wide, while the text rectangle below is 85, which
        // leaves 2 pixels to spare.
        text = WrapCaption(QString::fromStdString(caption_), ScaleWidth() - (w + 4), width).toStdString();
    }
    // Read after SetWidthTwips, so that an automatic width is already in effect for the positions
    // below.
    const int W = ScaleWidth(), H = ScaleHeight();
    const int glyphTop = (H - h) / 2;
    // With aligment_ 0 the glyph is at x = 0 and the text runs from 15 to W; with 1 the text runs
    // from 0 to W - 15 and the glyph starts at W - 13.
    const int left = (w + 2) * (1 - aligment_);
    const int top = (H - TextHeight(text)) / 2;
    const int right = W - (w + 2) * aligment_;
    // A disabled control was forced to the normal look above, so it gets past the first two tests
    // and takes its own colour.
    uint32_t colour = look == kLookHover     ? foreColorMove_
                      : look == kLookPressed ? foreColorDown_
                      : isEnabled()          ? foreColor_
                                             : foreColorDisabled_;

    // Back to front: the background must lie under the glyph and the text.
    Cls();
    if (backPicture_)
        PaintPicture(backPicture_, 0, 0, backPicture_->width(), backPicture_->height(), 0, 0, backPicture_->width(),
                     backPicture_->height());
    // Each value has four frames: normal, hover, pressed, disabled. With base 4, hover is frame 5
    // and disabled is frame 7.
    DrawGlyph(ValueFrameBase() + d * 3 + look, (W - w) * aligment_, glyphTop);
    HDC dc = hDC();
    dc->SetTextColor(TranslateColor(colour));
    QRect rect(left, top, right - left, H - top);
    // The format is 0 or 2, DrawText's left and right alignment, so the text keeps to the glyph's
    // side.
    DrawText(dc, text, rect, static_cast<uint32_t>(aligment_ * 2));
    // Puts back the surface's own text colour for later drawing. The qualified name is needed
    // because ForeColor() of this class returns foreColor_.
    dc->SetTextColor(TranslateColor(SurfaceWidget::ForeColor()));
}

// --- Input --------------------------------------------------------------------------

bool GlyphCaptionControl::PointerOver() const { return isEnabled() && Hover_OverClientRect(this); }

// A held press shows pressed over the control and hover when dragged off it; without a press the
// looks are hover and normal. A drag that began elsewhere has pressed_ 0 and does not count as
// held.
void GlyphCaptionControl::UpdateHoverState(int16_t button)
{
    hover_.SyncWithCapture();
    const bool held = (button == vbLeftButton || button == (vbLeftButton | vbRightButton)) && pressed_ == 1;
    if (PointerOver())
        DrawState(held ? kLookPressed : kLookHover);
    else
        DrawState(held ? kLookHover : kLookNormal);
}

void GlyphCaptionControl::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    SendNulKeystroke();
    emit MouseDown(button, shift, x, y);
    // While the left button is down the capture must stay, or its release outside the control
    // would be missed.
    if (button != vbLeftButton && pressed_ != 1)
        ReleaseCapture();  // a right or middle press does not keep the mouse
    if (button == vbLeftButton) {
        pressed_ = 1;
        UpdateHoverState(button);
    }
}

void GlyphCaptionControl::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    emit MouseMove(button, shift, x, y);
    // Marks the stay before the hover update, so that the tracker raises MouseOut when the pointer
    // leaves.
    hover_.Moved();
    UpdateHoverState(button);
}

void GlyphCaptionControl::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    emit MouseUp(button, shift, x, y);
    if (button == vbLeftButton) {
        // Cleared before the redraw, which then shows hover instead of pressed. OnLeftRelease
        // comes last, so it already finds Pressed() at 0 and nothing here runs after it.
        pressed_ = 0;
        UpdateHoverState(0);
    }
    // Only the release position counts, edges included.
    if (button == vbLeftButton && x >= 0 && y >= 0 && x <= ScaleWidth() && y <= ScaleHeight())
        OnLeftRelease();
}

// Key events are held back from the program while the left button is pressed on the control, here
// and in the two handlers below.
void GlyphCaptionControl::OnKeyDown(int16_t keyCode, int16_t shift)
{
    if (pressed_ != 1)
        emit KeyDown(keyCode, shift);
}

void GlyphCaptionControl::OnKeyPress(int16_t keyAscii)
{
    if (pressed_ != 1)
        emit KeyPress(keyAscii);
}

void GlyphCaptionControl::OnKeyUp(int16_t keyCode, int16_t shift)
{
    if (pressed_ != 1)
        emit KeyUp(keyCode, shift);
}

// Wrapping and centring depend on the size, so a resize needs a full redraw.
void GlyphCaptionControl::OnResize() { DrawState(kLookNormal); }

void GlyphCaptionControl::OnShow() { DrawState(kLookNormal); }

void GlyphCaptionControl::OnCancelMode()
{
    // The release went elsewhere (a modal box opened from MouseDown): no press is held.
    pressed_ = 0;
    UpdateHoverState(0);
}

// --- Property store -------------------------------------------------------------------

void GlyphCaptionControl::ReadCommon(const PropertyBag& bag, const char* defaultCaption)
{
    // The fields are set directly, without PropertyChanged and without a redraw. Values other than
    // 1 become 0 as in SetAligment, since the layout multiplies by this field.
    aligment_ = bag.Read<int32_t>("Aligment", 0) == 1 ? 1 : 0;
    autoSize_ = bag.Read<bool>("AutoSize", false);
    backPicture_ = bag.Read<Picture>("BackPicture", Picture{});
    SurfaceWidget::SetBackColor(bag.Read<uint32_t>("BackColor", vbButtonFace));
    caption_ = bag.Read<std::string>("Caption", defaultCaption);
    setEnabled(bag.Read<bool>("Enabled", true));
    // Without a stored font the ambient font replaces the one set by the constructor.
    SurfaceWidget::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
    foreColor_ = bag.Read<uint32_t>("ForeColor", 0);
    foreColorDisabled_ = bag.Read<uint32_t>("ForeColorDisabled", 0x99ACA8);
    foreColorDown_ = bag.Read<uint32_t>("ForeColorDown", 0);
    foreColorMove_ = bag.Read<uint32_t>("ForeColorMove", 0);
    SurfaceWidget::SetMouseIcon(bag.Read<Picture>("MouseIcon", Picture{}));
    SurfaceWidget::SetMousePointer(static_cast<int16_t>(bag.Read<int32_t>("MousePointer", 0)));
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
}

// Keys and defaults match those in ReadCommon; change them in pairs.
void GlyphCaptionControl::WriteCommon(PropertyBag& bag, const char* defaultCaption) const
{
    bag.Write<int32_t>("Aligment", aligment_, 0);
    bag.Write<bool>("AutoSize", autoSize_, false);
    bag.Write<Picture>("BackPicture", backPicture_, Picture{});
    bag.Write<uint32_t>("BackColor", SurfaceWidget::BackColor(), vbButtonFace);
    bag.Write<std::string>("Caption", caption_, defaultCaption);
    bag.Write<bool>("Enabled", Enabled(), true);
    bag.Write<FontSpec>("Font", SurfaceWidget::Font(), AmbientFont());
    bag.Write<uint32_t>("ForeColor", foreColor_, 0);
    bag.Write<uint32_t>("ForeColorDisabled", foreColorDisabled_, 0x99ACA8);
    bag.Write<uint32_t>("ForeColorDown", foreColorDown_, 0);
    bag.Write<uint32_t>("ForeColorMove", foreColorMove_, 0);
    bag.Write<Picture>("MouseIcon", SurfaceWidget::MouseIcon(), Picture{});
    bag.Write<int32_t>("MousePointer", SurfaceWidget::MousePointer(), 0);
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
}
