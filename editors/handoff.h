// The viewer's hand-offs to the editors: the shown frame, or every frame, of the
// preview passed to an editor's entry point. The preview is read afresh at every
// step, since the all-frames loop yields and the preview may change meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/vxgf.h"

// The preview as the hand-offs see it.
struct HandoffSource {
    // A picture preview (frames, not a sound).
    std::function<bool()> isPicture;
    std::function<int32_t()> count;
    std::function<int32_t()> currentFrame;
    std::function<HDIB(int32_t)> handle;
    // Changes whenever the preview is closed (its handles are freed then).
    std::function<uint64_t()> serial;
    std::function<std::string(int32_t)> frameName;
    // Why every frame cannot be passed on as the whole animation ("" or none: they can).
    std::function<std::string()> cut = nullptr;
};

// The editor taking the frames.
struct HandoffTarget {
    // The editor's busy flag: a busy editor refuses.
    bool* busy = nullptr;
    std::function<void()> enabling;
    // The editor's entry point (flag-free; the caller keeps the handle).
    std::function<bool(HDIB, const std::string&)> add;
    // The editor's info label and the word of its progress text ("Добавление фреймов: ").
    std::function<void(const std::string&)> setInfo;
    std::string progress;
    // Shows the editor's page.
    std::function<void()> showPage;
    // The bytes the editor keeps of a frame of w x h (none: its 32-bit pixels).
    std::function<int64_t(int32_t w, int32_t h)> frameBytes = nullptr;
};

// The current frame: given when the preview is a picture, 0 <= frame < Count, its
// handle non-zero and the editor not busy. The page is shown in every case but one: a
// frame past the room left for frames is refused with a message. True when the entry
// point was called.
bool Handoff_Current(const HandoffSource& source, const HandoffTarget& target);

// Every frame, with the editor busy and its page shown before the first. Stops when
// the preview changed under it, at its count, or when closing is set. A busy editor
// refuses at once (its page is still shown); an animation not read whole, or one past the
// room left for frames, is refused with a message, its page not shown. Returns the frames
// offered.
int32_t Handoff_All(const HandoffSource& source, const HandoffTarget& target, const bool& closing);
