#pragma once
// The adjustment manager: device input and the Hudlet window's input become live changes of the
// selection's active attribute.

#include "IDZephrinAdjustmentStatus.h"
#include "IDZephrinMgrHelper.h"

#include "generated/CommandSet.h"
#include "orbimenu/Hudlet.h"

#include <cstdint>
#include <memory>

namespace qvx {

// Why the window shows or hides.
enum FeedbackViewHideEventContext : std::int32_t {
    kAppSwitch = 1,
    kStaticValueBtn = 2,
    kScrollDisc = 3,
    kCloseWidget = 4,
};

enum FeedbackViewState : std::int32_t {
    kEditable = 0,
    kNotEditable = 1,
    kNotInitialized = 2,
};

class IDZephrinManager {
public:
    using DynamicAttribute = CommandSet::c_CommandType::c_DynamicAttribute;

    IDZephrinManager();
    virtual ~IDZephrinManager();
    IDZephrinManager(const IDZephrinManager&) = delete;
    IDZephrinManager& operator=(const IDZephrinManager&) = delete;

    // Status values: 0 success, 1 nothing to do or not allowed, -1 no valid attribute, others
    // from the dynamic session and the host.
    int handleProximityEvent(short state);
    int updateAttrWithScroll(short steps, std::int32_t scale);
    int updateAttrWithFeedbackWidgetTick(std::int32_t value);
    void toggleStaticValueAdj();
    int selectionChanged();
    int selectionAttrChanged();
    int select(IDToolId tool, IDAttrId attr, int slot);
    // slot -1: looked up by the attribute id.
    int setActiveAttrBounds(int slot);
    FeedbackViewState showFeedbackView(FeedbackViewHideEventContext context, Trelvo::Hudlet::TransitionEffect effect);
    void hideFeedbackView(FeedbackViewHideEventContext context, Trelvo::Hudlet::TransitionEffect effect);
    void feedbackViewWasHidden(FeedbackViewHideEventContext context);
    int initFeedbackView();
    void createFeedbackView();
    void disposeFeedbackView();
    int loadHudletAttributes();
    void updateFeedbackViewWithCurrentValue();
    FeedbackViewState updateFeedbackViewState();
    int beginAttributeAdjustment();
    int endAttributeAdjustment();
    int abortAttributeAdjustment();

    static IDZephrinManager _instance;

    IDZephrinAdjustmentStatus _adjState;
    std::unique_ptr<Trelvo::Hudlet> _feedbackView;
    std::unique_ptr<DynamicAttribute[]> _c_dynAttrs;
    int _num_dynAttrs = 0;
    bool _isFeedbackViewInitialized = false;
    bool _shouldFeedbackViewBeShown = false;
    bool _isAutoHideOn = false;
    std::unique_ptr<IDZephrinMgrHelper> _helper;

private:
    bool isShown() const;
    // SetValue on the window, marked as the manager's own.
    void setWindowValue(std::int32_t value);
};

}
