#pragma once
// Rows with a check box in one column. A plain row keeps its box; a nested row's box counts towards
// its container's; a container's box shows on when all its rows are, mixed when some are, and
// setting it sets all its rows. The rows draw and track the box themselves.

#include "FlatPopup.h"
#include "databrowser/DBxItem.h"

namespace DBx {

template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
class DataBrowser::CheckboxItem : public virtual EditableItem, public GenericPropertyAccessor<unsigned short, ID> {
public:
    using Tag = PropertyIDType<ID>;
    using BoxAccessor = GenericPropertyAccessor<unsigned short, ID>;

    explicit CheckboxItem(bool checked = false) : mChecked(checked ? 1 : 0) {}
    ~CheckboxItem() override = default;

    unsigned short GetProperty(Tag, const DataBrowser&, unsigned short*) const override { return IsChecked(); }
    OSStatus SetProperty(Tag, const DataBrowser&, const unsigned short& value) override
    {
        IsChecked(value != 0);
        return noErr;
    }
    // Any other kind of row comes first.
    SInt16 CompareWith(Tag, const BoxAccessor& other, const DataBrowser&, unsigned short*) const override
    {
        auto* box = dynamic_cast<const CheckboxItem*>(&other);
        if (!box)
            return 1;
        return SInt16(int(IsChecked()) - int(box->IsChecked()));
    }
    // Pressed while the mouse is held inside the box.
    void Draw(Tag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell, CGContextRef context) const override
    {
        HIThemeButtonDrawInfo info {};
        info.version = 0;
        info.state = sCurrentlyTracking == TrackedObject() ? ThemeDrawState(kThemeStatePressed) : DrawState(browser);
        info.kind = kThemeCheckBox;
        info.value = GetProperty(Tag(), browser, nullptr);
        info.adornment = kThemeAdornmentNone;
        HIThemeDrawButton(&cell, &info, context, kHIThemeOrientationNormal, nullptr);
    }
    // A release inside the box toggles it; the list neither selects the row nor drags it.
    DataBrowserTrackingResult Track(Tag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers) override
    {
        SInt32 width = 0;
        GetThemeMetric(kThemeMetricCheckBoxWidth, &width);
        const CGRect box = CGRectMake(cell.origin.x, cell.origin.y, CGFloat(width), cell.size.height);
        if (TrackControlRect(TrackedObject(), browser.GetControl(), box, start, modifiers))
            SetProperty(Tag(), browser, static_cast<unsigned short>(IsChecked() ^ 1));
        return kDataBrowserStopTracking;
    }

    virtual bool IsChecked() const { return mChecked != 0; }
    virtual void IsChecked(bool checked) { mChecked = checked ? 1 : 0; }

    using EditableItem::GetProperty;
    using EditableItem::Draw;
    using EditableItem::Track;

private:
    void* TrackedObject() const { return const_cast<CheckboxItem*>(this); }

    UInt32 mChecked;
};

template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
class DataBrowser::CheckboxContainer : public virtual Container, public virtual CheckboxItem<ID, Size> {
public:
    using Tag = PropertyIDType<ID>;
    using Box = CheckboxItem<ID, Size>;
    using BoxAccessor = GenericPropertyAccessor<unsigned short, ID>;

    // The box's own state is given to the check-box part by the final class.
    CheckboxContainer() = default;
    ~CheckboxContainer() override = default;

    // On exactly when every row of the container is counted as checked; redraws the box.
    virtual void Update(DataBrowser& browser)
    {
        this->IsChecked(mCheckedRows == browser.NumItems(kDataBrowserItemAnyState, this, false));
        Item* self[] = { this };
        browser.UpdateItems(1, self, nullptr, ID);
    }
    virtual ThemeButtonValue CheckedValue() const
    {
        if (this->IsChecked())
            return kThemeButtonOn;
        return mCheckedRows > 0 ? kThemeButtonMixed : kThemeButtonOff;
    }

    unsigned short GetProperty(Tag, const DataBrowser&, unsigned short*) const override { return CheckedValue(); }
    // Off, then mixed, then on.
    SInt16 CompareWith(Tag, const BoxAccessor& other, const DataBrowser& browser, unsigned short*) const override
    {
        auto rank = [](unsigned short value) { return value == kThemeButtonOn ? 3 : int(value); };
        return SInt16(rank(CheckedValue()) - rank(other.GetProperty(Tag(), browser, nullptr)));
    }
    // A new value sets every row of the container (without updating per row) and redraws them.
    OSStatus SetProperty(Tag, const DataBrowser& browser, const unsigned short& value) override
    {
        if (value != CheckedValue()) {
            bool checked = value != 0;
            DataBrowser& list = const_cast<DataBrowser&>(browser);
            list.ForEachItem(this, false, kDataBrowserItemAnyState, [](DataBrowserItemID item, DataBrowserItemState,
                                                                      void* data) {
                if (auto* box = dynamic_cast<Box*>(DataBrowser::RowOf(item)))
                    box->IsChecked(*static_cast<const bool*>(data));
            }, &checked);
            list.UpdateItems(0, nullptr, this, ID);
        }
        this->IsChecked(value != 0);
        return noErr;
    }

    using Box::IsChecked;
    using Box::Draw;
    using Box::Track;
    using Container::HandleNotification;

private:
    friend class NestedCheckboxItem<ID, Size>;

    // Saturates at both ends.
    void CountRow(bool checked)
    {
        if (checked && mCheckedRows != 0xFFFFFFFF)
            ++mCheckedRows;
        else if (!checked && mCheckedRows != 0)
            --mCheckedRows;
    }

    UInt32 mCheckedRows = 0;
};

template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
class DataBrowser::NestedCheckboxItem : public virtual CheckboxItem<ID, Size> {
public:
    using Tag = PropertyIDType<ID>;
    using Box = CheckboxItem<ID, Size>;

    // The parent counts the initial state at once.
    NestedCheckboxItem(CheckboxContainer<ID, Size>* parent, bool checked) : mParent(parent) { IsChecked(checked); }
    ~NestedCheckboxItem() override = default;

    void IsChecked(bool checked) override
    {
        if (checked != IsChecked() && mParent)
            mParent->CountRow(checked);
        Box::IsChecked(checked);
    }
    bool IsChecked() const override { return Box::IsChecked(); }
    // A change brings the parent's box up to date.
    OSStatus SetProperty(Tag, const DataBrowser& browser, const unsigned short& value) override
    {
        const bool was = IsChecked();
        IsChecked(value != 0);
        if (value != static_cast<unsigned short>(was) && mParent)
            mParent->Update(const_cast<DataBrowser&>(browser));
        return noErr;
    }

private:
    CheckboxContainer<ID, Size>* mParent;
};

}
