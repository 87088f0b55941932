// The frame list the GAI editor, the HAI editor and the animation builder share:
// the list (row i names frame i), the frame slider, the play button and its 50 ms
// timer, move up and down, and remove, over the page's own frame array, which the
// page reaches through the hooks.
//
// A removal takes the frame out of the array before the list selects the next row,
// so the list's click never draws a frame that is going. The pages' own variants go
// in their hooks and enabling pass: the HAI editor redraws in afterRemove, the
// animation builder turns enablingOnScroll off and disables the list while busy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class IntervalTimer;
class StyleButton;
class XP_ListBox;
class XP_Slider;

class FrameList {
public:
    struct Hooks {
        // Frames in the page's array.
        std::function<int32_t()> count;
        // Draws frame i (the page guards i; out of range clears the picture).
        std::function<void(int32_t)> drawFrame;
        // The page's enabling pass.
        std::function<void()> enabling;
        // Removes frame i from the array / swaps two frames.
        std::function<void(int32_t)> eraseFrame;
        std::function<void(int32_t, int32_t)> swapFrames;
        // After the list's click has drawn a frame (the GAI editor shows its fields).
        std::function<void()> afterListClick;
        // After a removal (the pages redraw and refresh their labels).
        std::function<void()> afterRemove;
        // The slider's scroll runs the enabling pass (the GAI and HAI editors).
        bool enablingOnScroll = true;
    };

    // Takes the controls and connects their events to the handlers below.
    void Bind(XP_ListBox& list, XP_Slider& slider, StyleButton& play, IntervalTimer& timer, Hooks hooks);

    // --- The handlers ------------------------------------------------------------------
    void List_Click();
    void Slider_Change() { Slider_Scroll(); }
    void Slider_Scroll();
    void Play_Click();
    void Timer_Tick();
    // Index 0 up, 1 down; the moved frame is selected at its new place.
    void MoveFrame(int32_t index);
    // Removes the selected frame and row; the row after it (or the new last) is selected.
    void Remove();

    // --- For the page ---------------------------------------------------------------------
    // Stops playback when it runs.
    void StopPlay();
    bool Playing() const;
    // The current frame: the slider's value.
    int32_t Current() const;
    // After the page appended a frame: its row; the first frame selects row 0, two or
    // more set the slider's maximum.
    void AppendRow(const std::string& name);
    // An empty list, slider at 0 with maximum 1, playback stopped.
    void Reset();
    // The slider's maximum for the page's count (kept with fewer than two frames).
    void SyncMax();

    XP_ListBox* list = nullptr;
    XP_Slider* slider = nullptr;
    StyleButton* play = nullptr;
    IntervalTimer* timer = nullptr;

private:
    int32_t Count() const { return hooks_.count ? hooks_.count() : 0; }
    void Enabling() const
    {
        if (hooks_.enabling)
            hooks_.enabling();
    }
    Hooks hooks_;
};
