// The common ground of the dialog controls: placed on a window, never seen there
// (a fixed 450 x 450 twips, hidden), opened with Show. A cancel with CancelError on
// records the error number 32755 in Error, without raising anything.
#pragma once

#include <cstdint>

#include "platform/ui/user_control.h"

class DialogControl : public UserControl {
    Q_OBJECT
public:
    static constexpr int kSizeTwips = 450;
    static constexpr int32_t kErrCancel = 32755;

    explicit DialogControl(QWidget* parent = nullptr);

    bool CancelError() const { return cancelError_; }
    void SetCancelError(bool on) { cancelError_ = on; }
    // 32755 after a cancelled Show with CancelError on; 0 after any other Show.
    int32_t Error() const { return error_; }

protected:
    void OnResize() override;
    // Every Show starts with no error.
    void BeginShow() { error_ = 0; }
    void Cancelled()
    {
        if (cancelError_)
            error_ = kErrCancel;
    }

    bool cancelError_ = false;

private:
    int32_t error_ = 0;
};
