// The skinned option button: selected or not, exclusive with the other option buttons
// of the same Group anywhere on its window.
#pragma once

#include <memory>

#include "controls/glyph_caption.h"
#include "platform/ui/dc.h"

class XP_OptionButton : public GlyphCaptionControl {
    Q_OBJECT
public:
    explicit XP_OptionButton(QWidget* parent = nullptr);

    // Only a change repaints.
    void SetEnabled(bool enabled) override;
    int16_t Group() const { return group_; }
    void SetGroup(int16_t group);
    bool Value() const { return value_; }
    // A change only: True clears the group first; raises Change.
    void SetValue(bool value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Change();

protected:
    int ValueFrameBase() const override { return value_ ? 4 : 0; }
    void DrawGlyph(int frame, int x, int y) override;
    void OnLeftRelease() override;

private:
    void UncheckGroup();

    int16_t group_ = 0;
    bool value_ = false;
    // The glyph surface: the strip over the key colour, one for all buttons.
    std::shared_ptr<MemoryDC> picMain_;
};
