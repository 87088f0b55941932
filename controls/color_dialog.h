// The colour dialog control: Color in is the colour offered, out the one chosen;
// every Show starts with sixteen white custom colours.
#pragma once

#include <cstdint>

#include "controls/dialog_control.h"

class ColorDialog : public DialogControl {
    Q_OBJECT
public:
    using DialogControl::DialogControl;

    // Kept, without effect on the chooser.
    int32_t Flags() const { return flags_; }
    void SetFlags(int32_t v) { flags_ = v; }
    // 0x00BBGGRR.
    uint32_t Color() const { return color_; }
    void SetColor(uint32_t v) { color_ = v; }

    bool Show();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

private:
    int32_t flags_ = 0;
    uint32_t color_ = 0;
};
