#pragma once
// Page items, spreads and text as the plug-in reads them. Interfaces the Parts name keep their
// names; those known only by number are named by role and keep the number as their ID. Queries
// that only read are not logged; every numbered operation is (see utilities.h).

#include "standin/pagelayout/object_model.h"

#include <memory>

inline constexpr ClassID kSplineItemBoss { 0x6201 };
inline constexpr ClassID kFrameListBoss { 0x228 };

// Where an item sits in the tree of its spread.
class IHierarchy : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F050 };
    virtual int32 GetChildCount() const = 0;
    // kInvalidUID out of range.
    virtual UID GetChildUID(int32 index) const = 0;
    virtual UID GetParentUID() const = 0;
    virtual UID GetSpreadUID() const = 0;
};

class IGraphicFrameData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F051 };
    // The text content object of a text frame; kInvalidUID for other frames.
    virtual UID GetTextContentUID() const = 0;
};

// An item's or a spread's path in its own inner coordinates and where those lie on the pasteboard.
class IGeometry : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F052 };
    virtual PMRect GetPathBoundingBox() const = 0;
    // The box around the path mapped by `m`; the stroke adds half its weight on every side.
    virtual PMRect GetPathBoundingBox(const PMMatrix& m) const = 0;
    virtual PMRect GetStrokeBoundingBox(const PMMatrix& m) const = 0;
    virtual PMMatrix GetInnerToPasteboardMatrix() const = 0;
};

class ISpread : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F053 };
    virtual int32 GetNumPages() const = 0;
    // The box around the spread's pages, in pasteboard coordinates.
    virtual PMRect GetPagesBounds() const = 0;
};

// On a document: its spreads.
class ISpreadList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A8 };
    virtual int32 GetSpreadCount() const = 0;
};

class ITextModel;
class IFrameList;
class ITextParcelList;

// One frame of a thread: a range of its story.
class ITextFrame : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F054 };
    virtual int32 TextStart() const = 0;
    virtual int32 TextSpan() const = 0;
    // Index in the thread's frame list; a frame of one column is its own first and last frame.
    virtual int32 GetFirstFrameIndex() const = 0;
    virtual int32 GetLastFrameIndex() const = 0;
    // Reference added.
    virtual IFrameList* QueryFrameList() const = 0;
    virtual ITextModel* QueryTextModel() const = 0;
};

class IFrameList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F055 };
    virtual int32 GetFrameCount() const = 0;
};

// The column sizer of a text content object; the plug-in only asks whether one is there.
class ITextColumnSizer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x256 };
    virtual int32 GetNumberOfColumns() const = 0;
};

class ITextModel : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F056 };
    virtual int32 TotalLength() const = 0;
    // The story's strand of class `strand` asked for `iid` (reference added): the wax strand is
    // (kFrameListBoss, IWaxStrand::kDefaultIID).
    virtual IPMUnknown* QueryStrand(ClassID strand, PMIID iid) const = 0;
    // The parcels the text at `index` flows through (reference added).
    virtual ITextParcelList* QueryTextParcelList(int32 index) const = 0;
};

// The value of a real-number text attribute.
class ITextAttrRealNumber : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F058 };
    virtual PMReal GetRealNumber() const = 0;
};

class IComposeScanner : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F057 };
    // The attribute of class `attrBoss` in effect for [start, end) (its first character decides),
    // reference added; null for an empty or invalid range or an unknown class.
    virtual IPMUnknown* QueryAttributeAt(int32 start, int32 end, ClassID attrBoss) const = 0;
};

class IWaxLine {
public:
    virtual ~IWaxLine() = default;
    // The leading attribute of the line's first character; auto leading is 1.2 x its point size.
    virtual PMReal GetLeading() const = 0;
};

class IWaxIterator {
public:
    virtual ~IWaxIterator() = default;
    // The composed line holding `index` (owned by the iterator), null when none.
    virtual IWaxLine* GetFirstWaxLine(int32 index) = 0;
};

class IWaxStrand : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x247 };
    virtual std::unique_ptr<IWaxIterator> NewWaxIterator() const = 0;
};

// A layout window's control data: where its transform reference point is.
class ILayoutControlData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F059 };
    virtual IDataBase* GetDataBase() const = 0;
};

// The host's reference-point positions: the nine points of a box, then other and none.
enum ReferencePointPosition : int32 {
    kTopLeft = 0, kTopCenter, kTopRight, kLeftCenter, kCenter, kRightCenter, kBottomLeft, kBottomCenter,
    kBottomRight, kReferencePointOther, kReferencePointNone
};
