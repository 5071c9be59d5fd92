/*
 * Command rows for the configuration window's lists. orbimenuCmdMac joins the model command to a
 * list row and adds accessors for the short-name text column and the edit-button icon column. Its
 * using-declarations bring the overloads of every base into one scope, so a call picks its
 * overload by the column tag alone. orbimenuUserCmdMac adds the user-item behaviour on top. Where
 * more than one of its bases overrides the same member, it names the one that wins.
 */
#pragma once
// Command rows: the model command joined to a list row, with its short-name and edit-button
// columns. A command made from a URL carries a URL command instead of a command record.

#include "config/orbimenuItemMac.h"
#include "menus/orbimenuCmd.h"
#include "RefCountUtils.h"

// The model and row bases are virtual, so a class reaching them along more than one path, as
// orbimenuUserCmdMac does, holds one copy of each.
class orbimenuCmdMac : public virtual orbimenuCmd,
                       public virtual orbimenuItemMac,
                       public DBx::SpecificItemNotificationHandler<kDataBrowserItemSelected>,
                       public DBx::TextPropertyAccessor<kShortNameColumn, true>,
                       public DBx::IconPropertyAccessor<kEditButtonColumn, true> {
public:
    using ShortTag = DBx::PropertyIDType<kShortNameColumn>;
    using EditTag = DBx::PropertyIDType<kEditButtonColumn>;

    // A row for a command record of a set; `parent` is the model set the command belongs to.
    orbimenuCmdMac(CommandSet::c_CommandType* record, orbimenuCmdSet* parent);
    explicit orbimenuCmdMac(CFURLRef url);
    ~orbimenuCmdMac() override = default;

    // Selection of this row, one of the notifications the row answers itself.
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemSelected>, DataBrowser& browser, void* data) override;
    IconRef Icon() const override;
    PPx::CFString Name() const override;
    // Command rows accept cell edits.
    bool IsEditable() const override { return true; }
    // Empty while the short name is the name itself.
    CFStringRef CopyText(ShortTag, const DataBrowser& browser) const override;
    OSStatus SetText(ShortTag, const DataBrowser& browser, const CFStringRef& text) override;
    IconRef CopyIcon(EditTag, const DataBrowser& browser) const override;
    bool AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const override;
    void Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    // The edit button is drawn in the narrow edit column, whose tag selects this overload over the
    // name column's.
    void Draw(EditTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    DataBrowserTrackingResult Track(EditTag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers) override;
    bool HitTest(NameTag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse) override;
    bool HitTest(EditTag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse) override;
    // The drag outline of the name cell, drawn from the same geometry as the cell.
    void DragRgn(NameTag, const DataBrowser& browser, const CGRect& cell, RgnHandle region) override;
    void HelpContent(NameTag, const DataBrowser& browser, HMContentRequest request, HMContentProvidedType* outProvided,
        HMHelpContentRec* content) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;

    using orbimenuItemMac::HandleNotification;
    using orbimenuItemMac::CopyText;
    using orbimenuItemMac::CopyIcon;
    using orbimenuItemMac::Draw;
    using orbimenuItemMac::HitTest;
    using orbimenuItemMac::Track;
    using orbimenuItemMac::DragRgn;
    using orbimenuItemMac::HelpContent;
    using orbimenuItemMac::SetText;
    using orbimenuItemMac::GetProperty;
    using orbimenuItemMac::CompareWith;
    using orbimenuItemMac::AcceptDrag;
    using orbimenuItemMac::RecieveDrag;
    using orbimenuItemMac::GetText;
    using DBx::TextPropertyAccessor<kShortNameColumn, true>::CopyText;
    using DBx::TextPropertyAccessor<kShortNameColumn, true>::SetText;
    using DBx::IconPropertyAccessor<kEditButtonColumn, true>::CopyIcon;
    using DBx::IconPropertyAccessor<kEditButtonColumn, true>::Draw;
    using DBx::IconPropertyAccessor<kEditButtonColumn, true>::Track;
    using DBx::IconPropertyAccessor<kEditButtonColumn, true>::HitTest;
    using orbimenuCmd::ShortName;

    // The edit button's picture, loaded by the first command row made from a record.
    static RefCountUtils::Reference<IconRef> sEditShortNameWidgetIcon;

private:
    // The two rectangles LayOutName answers for one name cell, kept together so that both come
    // from the same layout.
    struct NameLayout {
        CGRect iconSquare;
        CGRect text;
    };
    // Where the icon square and the text go; the adornment takes part only when drawing.
    NameLayout LayOutName(const CGRect& cell, bool withAdornment, DataBrowserItemState state) const;
};

// A command of the user's own set.
class orbimenuUserCmdMac : public virtual orbimenuCmdMac, public virtual orbimenuUserCmd, public virtual orbimenuUserItemMac {
public:
    // The same record and parent as a plain command row, made through the user subclass's virtual
    // bases.
    orbimenuUserCmdMac(CommandSet::c_CommandType* record, orbimenuCmdSet* parent);
    ~orbimenuUserCmdMac() override = default;
    bool IsEditable() const override { return true; }
    // Clearing here goes through the user command's own override.
    void Clear() override;
    // A rename the palette agrees to; the palette refuses them all.
    OSStatus SetText(NameTag, const DataBrowser& browser, const CFStringRef& text) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;

    // Several bases override Name, so the language requires this class to pick one. It takes the
    // command row's, which holds the short-name logic.
    PPx::CFString Name() const override { return orbimenuCmdMac::Name(); }
    // The dirty mark is the user item's, which records the change for the user's files.
    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    // Saving is the row's, from orbimenuItemMac, which settles the clash between bases.
    bool SaveChanges() override { return orbimenuItemMac::SaveChanges(); }
    using orbimenuCmdMac::HandleNotification;
    using orbimenuCmdMac::SetText;
    using orbimenuUserCmd::Name;
};
