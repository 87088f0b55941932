// The base of the program's own controls: a surface widget with design-time
// properties kept in its container's property store and the container's font as
// its ambient font.
#pragma once

#include <string>

#include "platform/ui/property_bag.h"
#include "platform/ui/surface_widget.h"

class UserControl : public SurfaceWidget {
    Q_OBJECT
public:
    explicit UserControl(QWidget* parent = nullptr);

    // The control's own Enabled property. Qt's isEnabled() is also false for every
    // control of a disabled container, which must still look enabled: the disabled
    // look follows this one.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    // The font of the nearest container that has one (the form or picture box).
    FontSpec AmbientFont() const;

    // Loading stores the values without repainting; saving leaves out defaults.
    virtual void ReadProperties(const PropertyBag& bag) {}
    virtual void WriteProperties(PropertyBag& bag) const {}

signals:
    // A persisted property changed, so the container saves it.
    void PropertyChanged(const std::string& name);
};
