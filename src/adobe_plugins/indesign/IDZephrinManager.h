#pragma once
// The adjustment manager, as far as the favourites window calls it: rebuilding the feedback
// window's attribute list after the favourites changed.

namespace qvx {

class IDZephrinManager {
public:
    virtual ~IDZephrinManager() = default;

    // 0 on success.
    int initFeedbackView();

    static IDZephrinManager _instance;
};

}
