/*
 * Holds the values a data browser item-data callback supplies for one item and property, and the
 * values the owner offers for the callback to read. The Set functions record each call's kind in
 * `setters` and store the value. The Get functions read only offered values and fail with
 * errDataBrowserPropertyNotSupported for a kind never offered. Text, icons and menus are
 * reference-counted throughout, and the destructor releases every held reference in both sets.
 * BrowserAskBoolean puts a record on the stack, passes it to BrowserAskItemData, and trusts its
 * boolean only if a setter ran.
 */
#include "internal.h"

using namespace standin::toolkit::detail;
using standin::toolkit::BrowserItemData;

namespace {

// A null ref stays null here, and both Store and Offered turn that into paramErr.
BrowserItemData* Data(DataBrowserItemDataRef itemData) { return static_cast<BrowserItemData*>(itemData); }

// Every Hold and Drop ignores null, so an empty slot can be replaced or destroyed without a check.
void Hold(CFStringRef text) { if (text) CFRetain(text); }
void Hold(IconRef icon) { if (icon) AcquireIconRef(icon); }
void Hold(MenuRef menu) { if (menu) RetainMenu(menu); }
void Drop(CFStringRef text) { if (text) CFRelease(text); }
void Drop(IconRef icon) { if (icon) ReleaseIconRef(icon); }
void Drop(MenuRef menu) { if (menu) ReleaseMenu(menu); }

// Retains the new value before releasing the old one, so storing the object already in the slot
// never frees it between the two steps.
template <typename T>
void Replace(T& slot, T value)
{
    Hold(value);
    Drop(slot);
    slot = value;
}

template <typename T>
OSStatus Store(DataBrowserItemDataRef itemData, BrowserItemData::Kind kind, T BrowserItemData::*field, T value)
{
    BrowserItemData* data = Data(itemData);
    if (!data)
        return paramErr;
    // Each call is appended even when it repeats an earlier kind or value, so `setters` counts
    // calls rather than distinct kinds.
    data->setters.push_back(kind);
    // Only the three reference-counted types go through Replace; plain values are copied as is.
    if constexpr (std::is_same_v<T, CFStringRef> || std::is_same_v<T, IconRef> || std::is_same_v<T, MenuRef>)
        Replace(data->*field, value);
    else
        data->*field = value;
    return noErr;
}

// The getters hand out a new reference to what was offered, as the control's copy would be.
template <typename T>
OSStatus Offered(DataBrowserItemDataRef itemData, BrowserItemData::Kind kind, T BrowserItemData::Offer::*field, T* out)
{
    BrowserItemData* data = Data(itemData);
    if (!data || !out)
        return paramErr;
    // `offered` is indexed by the same kind the matching Offer method sets.
    if (!data->offer.offered[kind])
        return errDataBrowserPropertyNotSupported;
    *out = data->offer.*field;
    if constexpr (std::is_same_v<T, CFStringRef> || std::is_same_v<T, IconRef> || std::is_same_v<T, MenuRef>)
        Hold(*out);
    return noErr;
}

}

namespace standin::toolkit {

// Releases both the stored values and the offered ones; null slots are skipped by Drop.
BrowserItemData::~BrowserItemData()
{
    Drop(text);
    Drop(icon);
    Drop(menu);
    Drop(offer.text);
    Drop(offer.icon);
    Drop(offer.menu);
}

void BrowserItemData::OfferText(CFStringRef value)
{
    // Offering again replaces the previous value and releases it.
    Replace(offer.text, value);
    offer.offered[kText] = true;
}

void BrowserItemData::OfferIcon(IconRef value)
{
    Replace(offer.icon, value);
    offer.offered[kIcon] = true;
}

void BrowserItemData::OfferMenu(MenuRef value)
{
    Replace(offer.menu, value);
    offer.offered[kMenu] = true;
}

void BrowserItemData::OfferBoolean(Boolean value)
{
    offer.boolean = value;
    offer.offered[kBoolean] = true;
}

void BrowserItemData::OfferButton(ThemeButtonValue value)
{
    offer.button = value;
    offer.offered[kButton] = true;
}

void BrowserItemData::OfferValue(SInt32 value)
{
    offer.value = value;
    offer.offered[kValue] = true;
}

}

namespace standin::toolkit::detail {

// Any recorded setter, not only the boolean one, makes data.boolean the answer; a failed ask or a
// callback that set nothing gives `fallback`.
bool BrowserAskBoolean(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, bool fallback)
{
    BrowserItemData data;
    if (BrowserAskItemData(browser, item, property, &data, false) != noErr || data.setters.empty())
        return fallback;
    return data.boolean;
}

}

// Each setter pairs its kind with its field, so the kind appended to `setters` always names the
// field written.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef d, CFStringRef v) { return Store(d, BrowserItemData::kText, &BrowserItemData::text, v); }
OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef d, IconRef v) { return Store(d, BrowserItemData::kIcon, &BrowserItemData::icon, v); }
OSStatus SetDataBrowserItemDataIconTransform(DataBrowserItemDataRef d, IconTransformType v)
{
    return Store(d, BrowserItemData::kIconTransform, &BrowserItemData::transform, v);
}
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef d, Boolean v) { return Store(d, BrowserItemData::kBoolean, &BrowserItemData::boolean, v); }
OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef d, ThemeButtonValue v) { return Store(d, BrowserItemData::kButton, &BrowserItemData::button, v); }
OSStatus SetDataBrowserItemDataMenuRef(DataBrowserItemDataRef d, MenuRef v) { return Store(d, BrowserItemData::kMenu, &BrowserItemData::menu, v); }
OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef d, SInt32 v) { return Store(d, BrowserItemData::kValue, &BrowserItemData::value, v); }

// Each getter answers only the matching Offer value, never what a setter stored.
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef d, CFStringRef* out) { return Offered(d, BrowserItemData::kText, &BrowserItemData::Offer::text, out); }
OSStatus GetDataBrowserItemDataIcon(DataBrowserItemDataRef d, IconRef* out) { return Offered(d, BrowserItemData::kIcon, &BrowserItemData::Offer::icon, out); }
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef d, Boolean* out)
{
    return Offered(d, BrowserItemData::kBoolean, &BrowserItemData::Offer::boolean, out);
}
OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef d, ThemeButtonValue* out)
{
    return Offered(d, BrowserItemData::kButton, &BrowserItemData::Offer::button, out);
}
OSStatus GetDataBrowserItemDataMenuRef(DataBrowserItemDataRef d, MenuRef* out) { return Offered(d, BrowserItemData::kMenu, &BrowserItemData::Offer::menu, out); }
OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef d, SInt32* out) { return Offered(d, BrowserItemData::kValue, &BrowserItemData::Offer::value, out); }
