// Holds a file list model's folder listings on the listing thread until Release (or
// the gate's end), and lets the model wait for none of them: a navigation stays pending
// for as long as the test wants.
#pragma once

#include <future>

#include "controls/file_list_model.h"

class ListingGate {
public:
    explicit ListingGate(FileListModel& model) : model_(model)
    {
        model.SetListingWait(0);
        model.SetListingHook([opened = opened_] { opened.wait(); });
    }
    ~ListingGate()
    {
        Release();
        model_.SetListingHook({});
        model_.SetListingWait(kFileListListingWaitMs);
    }
    ListingGate(const ListingGate&) = delete;
    ListingGate& operator=(const ListingGate&) = delete;
    void Release()
    {
        if (!released_)
            open_.set_value();
        released_ = true;
    }

private:
    FileListModel& model_;
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
    bool released_ = false;
};
