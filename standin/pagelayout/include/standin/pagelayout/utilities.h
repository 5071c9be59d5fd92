#pragma once
// The host's utilities, selection suites and command processor that act on page items and text.
// Interfaces known only by number are named by role; each method keeps the host's operation
// number in its comment and is written to the effect log as (interface ID, operation, arguments).
// Every change of the model is a command (commands.h).

#include "standin/pagelayout/commands.h"
#include "standin/pagelayout/page_items.h"

#include <vector>

using PMRealList = std::vector<PMReal>;

class IDocument;

class IPageItemTypeUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F05A };
    virtual bool16 IsGroup(const UIDRef& item) const = 0;
    virtual bool16 IsTextFrame(const UIDRef& item) const = 0;
    virtual bool16 IsGraphicFrame(const UIDRef& item) const = 0;
    // Anchored (inline) in text.
    virtual bool16 IsInline(const UIDRef& item) const = 0;
};

// Boxes of items on the pasteboard.
class IBoundsUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F05B };
    virtual PMRect GetStrokeBounds(const IGeometry* geometry, int32 option) const = 0;
    virtual PMRect GetPathBounds(const IGeometry* geometry, int32 option) const = 0;
    // The box around the paths of all the items.
    virtual PMRect GetBounds(const UIDList& items, int32 option) const = 0;
};

// Setting the point is logged as operation 0 (the Parts give no number).
class IRefPointUIUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x16419 };
    // The point follows the selection's box for the nine box positions.
    virtual ErrorCode GetReferencePoint(const ILayoutControlData* layout, PMPoint& point,
        ReferencePointPosition& position) const = 0;
    virtual ErrorCode SetReferencePoint(ILayoutControlData* layout, ReferencePointPosition position,
        const PMPoint& point) = 0;
};

class ISelectionManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F05E };
    enum SelectionScope : int32 { kAnySelection = 0 };
    // Whether the front layout window has anything selected.
    virtual bool16 SelectionExists(ClassID kind, int32 scope) const = 0;
};

class ISelectionUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x16103 };
    // The abstract selection of the front layout window (reference added), null without one.
    virtual ISelectionManager* QueryActiveSelection() const = 0;
    // That selection asked for `iid` (reference added), or null.
    virtual IPMUnknown* QuerySuite(PMIID iid) const = 0;
    template <class T>
    T* QuerySuite() const
    {
        return static_cast<T*>(QuerySuite(T::kDefaultIID));
    }
};

// The layout utilities: front layout window and front document.
class ILayoutUIUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x1D03E };
    // operation 3: the front layout window's control data (reference added), or null.
    virtual ILayoutControlData* QueryFrontLayoutData() const = 0;
    // Not reference-added; null without documents.
    virtual IDocument* GetFrontDocument() const = 0;
    // operation 6: the front layout window's view control (reference added), or null.
    virtual IPMUnknown* QueryFrontLayoutControl() const = 0;
};

// The selection's geometry suite: capability queries.
class IGeometrySuite_New : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x1CC };
    virtual bool16 CanGetGeometry() const = 0;        // operation 3
    virtual bool16 CanApplyGeometry() const = 0;      // operation 4
    virtual bool16 CanResize() const = 0;             // operation 5
    virtual bool16 CanMove() const = 0;               // operation 6
    virtual bool16 CanApplyProportionally() const = 0; // operation 7
    virtual bool16 CanGetHorizontalPosition() const = 0;
    virtual bool16 CanSetHorizontalPosition() const = 0;
    virtual bool16 CanGetVerticalPosition() const = 0;
    virtual bool16 CanSetVerticalPosition() const = 0;
};

class ITransformSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x1CD };
    virtual bool16 CanRotate() const = 0; // operation 14
    virtual bool16 CanScale() const = 0;  // operation 16
    virtual bool16 CanSkew() const = 0;   // operation 17
    // operation 25: the selected items scaled to `xScale` and `yScale` (1.0 unscaled) around
    // `refPoint`; a frame keeps its scale in its path, so it is scaled by those factors.
    virtual ErrorCode ScaleTo(const PMPoint& refPoint, PMReal xScale, PMReal yScale) = 0;
};

class IGraphicAttributeSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x6E42 };
    virtual bool16 HasStrokeWeight() const = 0;          // operation 3
    virtual PMReal GetStrokeWeight() const = 0;           // operation 5
    virtual bool16 IsStrokeWeightSingleValued() const = 0; // operation 6
};

class ITextAttributeSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x277 };
    // Both true for a text selection and for a selection that holds text frames.
    virtual bool16 CanApplyAttributes() const = 0; // operation 19
    virtual bool16 CanGetAttributes() const = 0;   // operation 20
    // operation 28: over the selected text, or the whole stories of selected text frames.
    virtual ErrorCode ApplyRealNumberAttribute(ClassID attrBoss, PMReal value) = 0;
    // operation 29: false when nothing is there or the value is mixed.
    virtual bool16 GetRealNumberAttribute(ClassID attrBoss, PMReal& value) const = 0;
};

class IGeometryFacade : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F05C };
    virtual bool16 CanGetWidth(const UIDList& items) const = 0;
    virtual bool16 CanSetWidth(const UIDList& items) const = 0;
    virtual bool16 CanGetHeight(const UIDList& items) const = 0;
    virtual bool16 CanSetHeight(const UIDList& items) const = 0;
};

class ITransformFacade : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F05D };
    virtual bool16 CanScaleX(const UIDList& items) const = 0;
    virtual bool16 CanScaleY(const UIDList& items) const = 0;
    virtual bool16 CanRotate(const UIDList& items) const = 0;
    virtual bool16 CanSkew(const UIDList& items) const = 0;
};

// Values of items fill the first element of `values`; kFailure for an empty or unknown list.
class IGeometryUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x2C5A };
    virtual ErrorCode GetHeight(const UIDList& items, PMRealList& values) const = 0; // operation 14
    virtual ErrorCode GetWidth(const UIDList& items, PMRealList& values) const = 0;  // operation 15
    virtual ErrorCode GetLength(const UIDList& items, PMRealList& values) const = 0; // operation 16
};

class ITransformUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x2C59 };
    // operations 7 to 10, of the first item: rotation in [0, 360), shear in degrees, scales as a
    // fraction.
    virtual ErrorCode GetRotation(const UIDList& items, PMRealList& values) const = 0;
    virtual ErrorCode GetShear(const UIDList& items, PMRealList& values) const = 0;
    virtual ErrorCode GetXScale(const UIDList& items, PMRealList& values) const = 0;
    virtual ErrorCode GetYScale(const UIDList& items, PMRealList& values) const = 0;
    // operation 21: the items turned to `angle` degrees around `refPoint`.
    virtual ErrorCode RotateTo(const UIDList& items, PMReal angle, const PMPoint& refPoint) = 0;
    // operation 30
    virtual ErrorCode Move(const UIDList& items, const PMPoint& delta, bool16 flag) = 0;
};

class ITransformCmdUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x2C34 };
    // operation 18: scales the items by the factors around `refPoint` (reference added).
    virtual ICommand* CreateScaleCmd(const UIDList& items, const PMPoint& refPoint, PMReal xFactor,
        PMReal yFactor) const = 0;
    // operation 28: gives the items the shear `angle` around `refPoint` (reference added).
    virtual ICommand* CreateShearCmd(const UIDList& items, const PMPoint& refPoint, PMReal angle) const = 0;
};

class IRotationBoundsUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x2C3A };
    // operation 48: the box around the items' strokes once turned to `angle` around `refPoint`.
    virtual PMRect PredictRotatedBounds(const UIDList& items, PMReal angle, const PMPoint& refPoint) const = 0;
};

// Graphic style data of frames and splines; placed content and groups have none.
class IGraphicStyleData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x6E02 };
    virtual PMReal GetStrokeWeight() const = 0;
};

class IStrokeUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x16D9 };
    // operations 3 and 4: the item's weight as its path and as its style report it.
    virtual ErrorCode GetStrokeWeight(const UIDRef& item, PMReal& weight) const = 0;
    virtual ErrorCode GetStyleStrokeWeight(const UIDRef& item, PMReal& weight) const = 0;
    // operation 7 (reference added).
    virtual ICommand* CreateStrokeWeightCmd(const UIDList& items, PMReal weight) const = 0;
};
