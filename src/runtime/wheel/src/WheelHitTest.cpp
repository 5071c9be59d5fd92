/*
 * Finds the layer under a point and reacts to moves and clicks. HitTest builds an iterator over
 * the skin and passes it to the pixel-test overload, which draws each layer's hit image in turn
 * and stops at the first one that covers the point. Rings are visited from last to first and
 * layers from top to bottom, so the topmost layer wins. Rollover keeps mRollover up to date, and
 * Track sends clicks to window dragging or menu tracking.
 */
#include "wheel/orbimenuWheel.h"

short orbimenuWheel::HitTest(const CGPoint& point, short* levelOut) const
{
    // Walks the drawn rings from the last to the first and their layers from the top down; after
    // a hit it adds the layer counts of the rings before, giving the hit's global layer index.
    class HitTestIterator : public SkinLayerIterator {
    public:
        explicit HitTestIterator(const orbimenuWheel& wheel)
            : mWheel(wheel), mLevelsLeft(short(wheel.mSkin ? wheel.mSkin->levels.size() : 0))
        {
        }

        bool TestNextLevel() override
        {
            // Before a hit, steps to the previous ring; a ring beyond the open level returns false
            // and is skipped.
            if (!mHit) {
                --mLevelsLeft;
                mRing = mWheel.mSkin->levels[std::size_t(mLevelsLeft)];
                mLayerCounter = short(mRing->layers.size());
                return unsigned(mRing->level) <= unsigned(mWheel.mOpenLevel);
            }
            // Only after a hit: mLayerCounter holds the index within the hit ring, and adding the
            // sizes of the rings before gives the global index. Example: rings of 8 and 12 layers
            // with a hit at index 3 of ring 1 gives 3 + 8 = 11.
            while (mLevelsLeft > 0) {
                --mLevelsLeft;
                mRing = mWheel.mSkin->levels[std::size_t(mLevelsLeft)];
                mLayerCounter = short(mLayerCounter + short(mRing->layers.size()));
            }
            return false;
        }
        bool LevelsLeftToIterate() const override { return mLevelsLeft > 0; }
        bool LayersLeftToIterate() const override { return mLayerCounter > 0; }
        const ImageToken* GetNextLayerImage(CGRect& rect) override
        {
            --mLayerCounter;
            const Layer& layer = *mRing->layers[std::size_t(mLayerCounter)];
            // The last layer fetched is the hit one, so this is the hit's ring index, or -1 for a
            // layer that is no hotspot, which Track treats as the background.
            mHitLevel = layer.IsHotSpot() ? mLevelsLeft : short(-1);
            // Hits are tested against the mask when there is one, otherwise against the picture.
            const ImageInfo& hitImage =
                layer.images[Layer::kMask].image ? layer.images[Layer::kMask] : layer.images[Layer::kPicture];
            rect = mWheel.Scale(hitImage.rect);
            return hitImage.image.get();
        }

        UInt32 mHit = false;
        const MenuLevel* mRing = nullptr;
        const orbimenuWheel& mWheel;
        short mHitLevel = kNone;
        short mLayerCounter = kNone;
        short mLevelsLeft;
    };

    HitTestIterator iterator(*this);
    // mHit stays false during the pixel test, so TestNextLevel walks rings normally; once it is
    // set, the loop below runs the summing branch.
    iterator.mHit = HitTest(point, iterator);
    while (iterator.mLevelsLeft > 0)
        iterator.TestNextLevel();
    // kNone on a miss.
    if (levelOut)
        *levelOut = iterator.mHit ? iterator.mHitLevel : kNone;
    return iterator.mHit ? iterator.mLayerCounter : kNone;
}

void orbimenuWheel::Rollover(const CGPoint& point)
{
    // Negative coordinates mean the pointer left the wheel: the rollover is cleared.
    if (point.x < 0 || point.y < 0) {
        if (mRollover != kNone) {
            RequestRedraw();
            mRollover = kNone;
        }
        return;
    }
    const short hit = HitTest(point, nullptr);
    if (hit != mRollover) {
        mRollover = hit;
        RequestRedraw();
    }
}

void orbimenuWheel::Track(const CGPoint& point)
{
    short levelIndex = kNone;
    const short layer = HitTest(point, &levelIndex);
    // Clicks that hit no layer are ignored.
    if (layer < 0)
        return;
    // During the drag the background layer is marked as the rollover, then cleared, with a redraw
    // on each change.
    if (levelIndex == -1) {
        // The wheel's background: the run-time wheel is dragged by it.
        if (!InRuntimeMode())
            return;
        RequestRedraw();
        mRollover = layer;
        DragWindow(point);
        RequestRedraw();
        mRollover = kNone;
        return;
    }
    RequestRedraw();
    if (InRuntimeMode())
        DoRuntimeMenuTracking(layer, levelIndex);
    else
        DoConfigMenuTracking(point, layer, levelIndex);
}
