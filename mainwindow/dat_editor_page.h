// The DAT editor page.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/page.h"

class DatEditorPage : public Page {
public:
    explicit DatEditorPage(frmMain& form) : Page(form, 5) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // Lists one node of the open DAT file in lstDAT (the browser's root button asks for
    // the root: "" and id 0).
    void DAT_ShowNode(const std::string& path, int32_t id);
};
