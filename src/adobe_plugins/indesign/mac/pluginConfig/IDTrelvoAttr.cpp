/*
 * Builds a favourite-table row from an attribute and pushes check-box changes back to the
 * attribute, the feedback view and the stored defaults.
 */
#include "IDTrelvoConfig.h"

#include "IDZephrinManager.h"

IDTrelvoAttr::IDTrelvoAttr(Attr* attr, int position)
    : mPosition(position)
    , mAttrName(attr && attr->name ? attr->name : "")
    , mFavorite(attr ? BOOL(attr->favorite ? YES : NO) : YES)
    , mAttrPtr(attr)
{
}

void IDTrelvoAttr::setFavorite(BOOL favorite)
{
    mFavorite = favorite ? YES : NO;
    if (mAttrPtr)
        mAttrPtr->favorite = mFavorite;
    qvx::IDZephrinManager::_instance.initFeedbackView();
    IDTrelvoConfigController::saveDefaults();
}
