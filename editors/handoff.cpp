#include "editors/handoff.h"

#include "editors/editor_kit.h"
#include "services/messages.h"
#include "services/work.h"

namespace {

bool Busy(const HandoffTarget& target) { return target.busy && *target.busy; }

void Show(const HandoffTarget& target)
{
    if (target.showPage)
        target.showPage();
}

bool Usable(const HandoffSource& s, int32_t frame)
{
    return s.isPicture() && frame >= 0 && frame < s.count() && s.handle(frame) != 0;
}

// Whether the editor has room for its copies of frames first to last - 1 (it keeps them
// beside the preview's); says so when not.
bool Fits(const HandoffSource& s, const HandoffTarget& target, int32_t first, int32_t last)
{
    int64_t bytes = 0;
    for (int32_t i = first; i < last; ++i) {
        const HDIB dib = s.handle(i);
        const int32_t w = VXGF_DIB_GetWidth(dib), h = VXGF_DIB_GetHeight(dib);
        bytes += !dib ? 0 : target.frameBytes ? target.frameBytes(w, h) : int64_t{w} * h * 4;
    }
    return Editor_FramesFit(bytes);
}

} // namespace

bool Handoff_Current(const HandoffSource& source, const HandoffTarget& target)
{
    bool given = false;
    const int32_t frame = source.currentFrame();
    if (!Busy(target) && Usable(source, frame)) {
        if (!Fits(source, target, frame, frame + 1))
            return false;
        target.add(source.handle(frame), source.frameName(frame));
        given = true;
    }
    Show(target);
    return given;
}

int32_t Handoff_All(const HandoffSource& source, const HandoffTarget& target, const bool& closing)
{
    // The editor could save the frames over the file as if they were all of it.
    if (const std::string cut = source.cut ? source.cut() : ""; !cut.empty()) {
        Msg_Error(cut);
        return 0;
    }
    if (Busy(target) || !source.isPicture() || source.count() < 1) {
        Show(target);
        return 0;
    }
    if (!Fits(source, target, 0, source.count()))
        return 0;
    bool local = false;
    BusyGuard busy(target.busy ? *target.busy : local, target.enabling);
    Show(target);
    const uint64_t serial = source.serial();
    int32_t offered = 0;
    for (int32_t i = 0;; ++i) {
        // The handles belong to the preview that was shown when the loop began.
        if (closing || source.serial() != serial || i >= source.count())
            break;
        const int32_t n = source.count();
        if (target.setInfo)
            target.setInfo("|  " + target.progress + std::to_string(i + 1) + " / " + std::to_string(n));
        if (const HDIB dib = source.handle(i))
            target.add(dib, source.frameName(i));
        ++offered;
        Work_Yield();
    }
    if (target.setInfo)
        target.setInfo("|");
    return offered;
}
