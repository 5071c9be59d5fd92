#pragma once
// The host's current selection of art objects, kept up to date by the selection-changed notifier,
// and the adjustments the value window makes to it: the centre, width and height of the selected
// objects' bounds (measured on the primary object, applied to all of them) and the primary
// object's opacity. Main thread only.

#include "standin/suitehost/drawing_suites.h"

namespace trl {

class SelectedArt {
public:
    using SelectionChangeCB = void (*)();
    enum Bound { kCentreX = 0, kCentreY = 1, kWidth = 2, kHeight = 3 };

    static SelectedArt& Instance();

    // Re-reads the selection and tells the callback.
    AIErr Set();
    // 1 with a selection, 20 without.
    int GetToolbarID() const;
    void SetSelectionChangeCB(SelectionChangeCB callback);
    float GetArtBoundsValue(int which);
    AIErr SetArtBoundsValue(int which, float value);
    // Percent.
    float GetArtOpacity();
    AIErr SetArtOpacity(float percent);
    // The first fully selected object, else 0.
    int getPrimarySelectedArtIndex();
    AIErr redrawDocument();
    // Gives the host its memory back; the selection is empty afterwards.
    void Clear();

    int Count() const { return mCount; }

private:
    SelectedArt() = default;
    AIArtHandle Art(int index) const { return (*mArt)[index]; }
    // Left, top, right, bottom of the primary object; false without a selection.
    bool PrimaryBounds(AIRealRect* bounds);
    // Every selected object moved or scaled by the matrix measured on the primary one.
    AIErr TransformSelection(int which, float value);

    AIArtHandle** mArt = nullptr;
    int mCount = 0;
    SelectionChangeCB mCallback = nullptr;
};

}
