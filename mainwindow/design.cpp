#include "mainwindow/design.h"

const FontSpec kFontTahoma8{"Tahoma", 8.25};
const FontSpec kFontTahoma8Bold{"Tahoma", 8.25, true};
const FontSpec kFontVerdana8{"Verdana", 8.25};

std::string Design_Key(const std::string& name, int index)
{
    if (index < 0)
        return name;
    return name + "(" + std::to_string(index) + ")";
}
