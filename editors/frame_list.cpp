/*
 * Keeps a list, a slider, a play button and a timer in step with a frame array that the page owns
 * and reaches through hooks. Playback goes from the timer to the slider's value, and the slider's
 * Change draws the frame; a click in the list draws its row and moves the slider there. Bind must
 * come before the handlers, which use the control pointers unchecked, while StopPlay, Playing and
 * Current accept an unbound list.
 */
#include "editors/frame_list.h"

#include <QObject>

#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "platform/ui/timers.h"
#include "resources/frm_res.h"

void FrameList::Bind(XP_ListBox& l, XP_Slider& s, StyleButton& p, IntervalTimer& t, Hooks hooks)
{
    list = &l;
    slider = &s;
    play = &p;
    timer = &t;
    hooks_ = std::move(hooks);
    // Each control is its own connection context, so the captured this must stay valid for as long
    // as the controls can raise events.
    QObject::connect(list, &XP_ListBox::Click, list, [this] { List_Click(); });
    QObject::connect(slider, &XP_Slider::Change, slider, [this] { Slider_Change(); });
    QObject::connect(slider, &XP_Slider::Scroll, slider, [this] { Slider_Scroll(); });
    QObject::connect(play, &StyleButton::Click, play, [this] { Play_Click(); });
    QObject::connect(timer, &IntervalTimer::Timer, timer, [this] { Timer_Tick(); });
}

void FrameList::List_Click()
{
    const int32_t row = list->ListIndex();
    if (row < 0)
        return;
    if (hooks_.drawFrame)
        hooks_.drawFrame(row);
    slider->SetValue(row);
    if (hooks_.afterListClick)
        hooks_.afterListClick();
}

void FrameList::Slider_Scroll()
{
    if (hooks_.drawFrame)
        hooks_.drawFrame(slider->Value());
    if (hooks_.enablingOnScroll)
        Enabling();
}

void FrameList::Play_Click()
{
    timer->SetEnabled(!timer->Enabled());
    if (timer->Enabled()) {
        play->SetPicture(frmRes.imgStop);
        slider->SetEnabled(false);
    } else {
        play->SetPicture(frmRes.imgPlay);
        slider->SetEnabled(Count() >= 2);
    }
    // The page's fields follow playback too.
    Enabling();
}

void FrameList::Timer_Tick()
{
    if (Count() < 2) {
        Play_Click();
        return;
    }
    // With a maximum of 3 the values run 0, 1, 2, 3, 0. The 64-bit sum cannot overflow at the
    // largest int.
    const int64_t next = (int64_t{slider->Value()} + 1) % (int64_t{slider->Max()} + 1);
    slider->SetValue(static_cast<int32_t>(next));
}

void FrameList::StopPlay()
{
    if (timer && timer->Enabled())
        Play_Click();
}

bool FrameList::Playing() const { return timer && timer->Enabled(); }

int32_t FrameList::Current() const { return slider ? slider->Value() : 0; }

void FrameList::MoveFrame(int32_t index)
{
    const int32_t i = list->ListIndex();
    const int32_t n = Count();
    // Rows and frames must match in number, or the swap would pair a name with the wrong frame.
    if (i < 0 || i >= n || n < 2 || list->ListCount() != n)
        return;
    // An index other than 0 or 1 gives -1 and is refused below.
    const int32_t j = index == 0 ? i - 1 : index == 1 ? i + 1 : -1;
    if (j < 0 || j >= n)
        return;
    if (hooks_.swapFrames)
        hooks_.swapFrames(i, j);
    const std::string text = list->List(i);
    list->SetList(i, list->List(j));
    list->SetList(j, text);
    list->SetListIndex(j);
}

void FrameList::Remove()
{
    const int32_t i = list->ListIndex();
    if (list->ListCount() == 0 || i < 0 || i >= Count())
        return;
    // Two frames before the removal leave one after it, too few to play.
    if (Count() == 2)
        StopPlay();
    // The array first: the selection below draws from it.
    if (hooks_.eraseFrame)
        hooks_.eraseFrame(i);
    list->RemoveItem(i);
    const int32_t rows = list->ListCount();
    // Removing row 2 of rows 0 to 2 selects row 1; removing row 0 selects the new row 0.
    if (rows > 0)
        list->SetListIndex(i < rows ? i : i - 1);
    const int32_t n = Count();
    if (n == 0) {
        slider->SetValue(0);
        slider->SetMax(1);
        if (hooks_.drawFrame)
            hooks_.drawFrame(-1);
    } else {
        SyncMax();
    }
    Enabling();
    if (hooks_.afterRemove)
        hooks_.afterRemove();
}

void FrameList::AppendRow(const std::string& name)
{
    list->AddItem(name);
    if (list->ListCount() == 1)
        list->SetListIndex(0);
    SyncMax();
}

void FrameList::Reset()
{
    // Stopped first, since stopping reads the frame count and runs the enabling pass. Without
    // playback no pass runs here, so the page must run its own.
    StopPlay();
    list->Clear();
    list->Refresh();
    slider->SetValue(0);
    slider->SetMax(1);
}

void FrameList::SyncMax()
{
    const int32_t n = Count();
    if (n >= 2)
        slider->SetMax(n - 1);
}
