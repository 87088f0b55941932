/*
 * Finds the ambient font at the nearest SurfaceWidget among the parents, else gives a default
 * FontSpec.
 */
#include "platform/ui/user_control.h"

UserControl::UserControl(QWidget* parent) : SurfaceWidget(parent) {}

FontSpec UserControl::AmbientFont() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* container = qobject_cast<SurfaceWidget*>(w))
            return container->Font();
    return FontSpec{};
}
