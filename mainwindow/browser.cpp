#include "mainwindow/browser.h"

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/surface_widget.h"

void Browser::Bind()
{
    for (int32_t i = 0; i < kPageCount; ++i)
        QObject::connect(f.cmdPage[static_cast<size_t>(i)], &StyleButton::Change, &f, [this, i] { cmdPage_Change(i); });
    QObject::connect(f.lstFiles, &FileListBox::Click, &f, [this] { lstFiles_Click(); });
    for (int32_t i = 0; i < 3; ++i)
        QObject::connect(f.cmdFileView[static_cast<size_t>(i)], &StyleButton::Change, &f,
                         [this, i] { cmdFileView_Change(i); });
}

void Browser::cmdPage_Change(int32_t index)
{
    for (int32_t i = 0; i < kPageCount; ++i)
        f.picPage[static_cast<size_t>(i)]->setVisible(f.cmdPage[static_cast<size_t>(i)]->Value());
    if (index >= 0 && index <= kPageAnimBuilder && f.cmdPage[static_cast<size_t>(index)]->Value()) {
        m_lCurPage = index;
        f.GlobalDraw();
    }
}

void Browser::cmdFileView_Change(int32_t index)
{
    FileListBox* lists[3] = {f.lstFiles, f.lstPKG, f.lstDAT};
    for (int32_t i = 0; i < 3; ++i)
        lists[i]->setVisible(f.cmdFileView[static_cast<size_t>(i)]->Value());
}

void Browser::lstFiles_Click()
{
    const std::string name = f.lstFiles->FileName();
    if (name.empty())
        return;
    const std::string& folder = f.lstFiles->Path();
    const std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    if (path != f.viewer.m_sCurFile)
        f.viewer.View_OpenFile(path);
}

void Browser::lstFiles_DblClick() {}
