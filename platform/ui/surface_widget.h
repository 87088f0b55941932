// Windows, picture boxes and the program's own controls: widgets with a persistent
// drawing surface (what is drawn stays until cleared; the widget shows it) and the
// input events of the toolkit they replace.
//
// The surface is drawn in pixels; sizes set by the program in twips convert at 15
// twips per pixel. Events are signals named as the handlers expect them, with the
// arguments by reference: a handler may change them and the raiser reads them back.
// The virtual On... handlers are the notifications the widget gets; by default they
// raise the event of the same name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "platform/ui/colors.h"
#include "platform/ui/dc.h"
#include "platform/ui/fonts.h"
#include "platform/ui/picture.h"

constexpr int kTwipsPerPixel = 15;

// Data dropped on a widget: the local files, in drop order ("format 15"), when the
// data carries a list of files.
struct DataObject {
    bool hasFiles = false;
    std::vector<std::string> files;
    static constexpr int16_t vbCFFiles = 15;
    bool GetFormat(int16_t format) const { return format == vbCFFiles && hasFiles; }
};

class SurfaceWidget : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceWidget(QWidget* parent = nullptr);
    // Puts the widget on the Tab walk: for the controls that take keys.
    void TakeTabFocus() { setFocusPolicy(Qt::StrongFocus); }

    // --- The drawing surface ---------------------------------------------------
    HDC hDC();
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }
    // The pixels as drawn (for snapshots).
    const QImage& Image();

    uint32_t BackColor() const { return backColor_; }
    // Also clears the surface, as the toolkit did.
    void SetBackColor(uint32_t colour);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    const FontSpec& Font() const { return dc_.Font(); }
    void SetFont(const FontSpec& font);
    // A picture that clearing paints at (0, 0) over the back colour.
    const Picture& BackgroundPicture() const { return picture_; }
    void SetBackgroundPicture(Picture picture);

    double CurrentX = 0;
    double CurrentY = 0;

    // Fills with the back colour (and the background picture); CurrentX and CurrentY become 0.
    void Cls();
    // Text in the fore colour with a transparent background, its top-left at
    // (CurrentX, CurrentY); then CurrentX is 0 and CurrentY the next line's top.
    void Print(const std::string& text);
    // Width of the widest line and height of all lines, in the surface's font.
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // A line in the given colour (the fore colour when omitted), its end point left
    // out; CurrentX and CurrentY become the end point.
    void Line(int x1, int y1, int x2, int y2, std::optional<uint32_t> colour = std::nullopt);
    // A rectangle outline or filled rectangle with both corners included.
    void Box(int x1, int y1, int x2, int y2, uint32_t colour, bool filled);
    void PSet(int x, int y, uint32_t colour);
    // The colour of a pixel, -1 outside the surface.
    int32_t Point(int x, int y);
    // A part of a picture scaled (nearest neighbour) onto a rectangle, plain copy.
    // False, drawing nothing, without a picture or for a size of 0 or less.
    bool PaintPicture(const Picture& picture, int x, int y, int width, int height, int srcX, int srcY,
                      int srcWidth, int srcHeight);
    // Shows what was drawn at once.
    void Refresh();

    // --- Size and place in twips ---------------------------------------------------
    int WidthTwips() const { return width() * kTwipsPerPixel; }
    int HeightTwips() const { return height() * kTwipsPerPixel; }
    void SetWidthTwips(int twips) { SetBounds(x(), y(), twips / kTwipsPerPixel, height()); }
    void MoveTwips(int left, int top) { move(left / kTwipsPerPixel, top / kTwipsPerPixel); }
    // Place and size in pixels. A size change raises Resize at once, shown or not
    // (Qt would hold it back until a hidden widget is shown).
    void SetBounds(int left, int top, int width, int height);

    // --- Input properties ------------------------------------------------------
    // 0 the default pointer, 99 the MouseIcon, other codes the toolkit's shapes.
    int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(int16_t pointer);
    const Picture& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(Picture icon);
    // 0 none, 1 dropped files raise OLEDragDrop.
    int16_t OLEDropMode() const { return oleDropMode_; }
    void SetOLEDropMode(int16_t mode);

signals:
    void Click();
    void DblClick();
    void KeyDown(int16_t& KeyCode, int16_t& Shift);
    void KeyPress(int16_t& KeyAscii);
    void KeyUp(int16_t& KeyCode, int16_t& Shift);
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void GotFocus();
    void LostFocus();
    void Resize();
    void OLEDragDrop(DataObject& Data, int32_t& Effect, int16_t& Button, int16_t& Shift, float& X, float& Y);

protected:
    virtual void OnMouseDown(int16_t button, int16_t shift, float x, float y);
    virtual void OnMouseMove(int16_t button, int16_t shift, float x, float y);
    virtual void OnMouseUp(int16_t button, int16_t shift, float x, float y);
    virtual void OnClick();
    virtual void OnDblClick();
    virtual void OnKeyDown(int16_t keyCode, int16_t shift);
    virtual void OnKeyPress(int16_t keyAscii);
    virtual void OnKeyUp(int16_t keyCode, int16_t shift);
    virtual void OnGotFocus();
    virtual void OnLostFocus();
    virtual void OnResize();
    // Every time the widget becomes visible.
    virtual void OnShow() {}
    virtual void OnDragDrop(DataObject& data, int16_t button, int16_t shift, float x, float y);
    // The press this widget holds was cancelled (its release went elsewhere: a modal
    // box, another program): stop repeat timers and clear pressed flags.
    virtual void OnCancelMode() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend struct InputRouter;

    class SurfaceDC : public DeviceContext {
    public:
        explicit SurfaceDC(SurfaceWidget* owner) : owner_(owner) {}
        QImage& Pixels() override;
        void Changed() override { owner_->update(); }

    private:
        SurfaceWidget* owner_;
    };

    // The image follows the widget's size, keeping what was drawn.
    void SyncImage();

    QImage image_;
    SurfaceDC dc_{this};
    uint32_t backColor_ = vbButtonFace;
    uint32_t foreColor_ = vbButtonText;
    Picture picture_;
    int16_t mousePointer_ = 0;
    Picture mouseIcon_;
    int16_t oleDropMode_ = 0;
};

// A picture box: a child surface.
class PictureBox : public SurfaceWidget {
    Q_OBJECT
public:
    using SurfaceWidget::SurfaceWidget;
};
