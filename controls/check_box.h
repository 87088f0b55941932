// The skinned check box: two or three values (unchecked, checked, gray) cycled by a
// left click, with hover and pressed looks.
#pragma once

#include "controls/glyph_caption.h"

class XP_CheckBox : public GlyphCaptionControl {
    Q_OBJECT
public:
    explicit XP_CheckBox(QWidget* parent = nullptr);

    // 0: two values; 1: three values. Other numbers are taken as the nearer of the two.
    int32_t NumStates() const { return numStates_; }
    void SetNumStates(int32_t numStates);
    // 0 unchecked, 1 checked, 2 gray (1 on a two-value box); raises no event.
    int32_t Value() const { return value_; }
    void SetValue(int32_t value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Change();
    void Check();
    void Gray();
    void Uncheck();

protected:
    int ValueFrameBase() const override { return value_ * 4; }
    void DrawGlyph(int frame, int x, int y) override;
    void OnLeftRelease() override;
    // The click is raised by the release that cycles, so that each release of a double
    // click and a release on the right or bottom edge raise it too.
    void OnClick() override {}

private:
    void CycleValue();

    int32_t numStates_ = 0;
    int32_t value_ = 0;
    Picture strip_;
};
