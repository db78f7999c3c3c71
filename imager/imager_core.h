#pragma once
// The logic of the imager control, without any window system: it owns the
// source picture, the work bitmap and the effect settings, sizes the work
// bitmap by PreProcess and DrawStyle, lets the pipeline regenerate it, and
// paints it onto a canvas by the draw style. A host (the Qt widget, or a test)
// supplies what a window gives: invalidation, painting pending areas at once,
// and the parent's opaque style.

#include "imager/bitmap_options.h"
#include "imager/draw_style.h"

#include "engine/bitmap.h"
#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <functional>
#include <vector>

namespace pixmerge {

// What the control needs of the window it is shown in.
class TfcImagerHost {
public:
    virtual ~TfcImagerHost() = default;
    virtual bool HasParent() const = 0;
    // Invalidates a rectangle of the parent's window, erasing the background first or not.
    virtual void InvalidateRect(const TRect& rect, bool erase) = 0;
    // Paints the parent's pending invalid areas at once.
    virtual void UpdateParent() = 0;
    virtual bool ParentOpaque() const = 0;
    virtual void SetParentOpaque(bool value) = 0;
    // Applies new bounds to the window system's control.
    virtual void ApplyBounds(const TRect& bounds) = 0;
};

// An observer of the control, the engine's change link: handed the work bitmap, then notified.
using TfcImagerChangeLink = TfcChangeLink;

class TfcImagerCore : public TfcImagerOwner {
public:
    explicit TfcImagerCore(TfcImagerHost* host = nullptr);
    ~TfcImagerCore() override;
    TfcImagerCore(const TfcImagerCore&) = delete;
    TfcImagerCore& operator=(const TfcImagerCore&) = delete;

    void SetHost(TfcImagerHost* host) { host_ = host; }

    // ---- Properties --------------------------------------------------------
    bool AlignNone() const { return alignNone_; }
    void SetAlignNone(bool value) { alignNone_ = value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TfcBitmapOptions& BitmapOptions() { return *bitmapOptions_; }
    TfcImagerDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TfcImagerDrawStyle value);
    TPicture& Picture() { return *picture_; }
    // Copies the given picture into the owned one.
    void SetPicture(const TPicture& picture) { picture_->Assign(&picture); }
    // Holds the graphic without a copy (see TPicture::ShareGraphic).
    void SharePicture(std::shared_ptr<TGraphic> graphic) { picture_->ShareGraphic(std::move(graphic)); }
    bool PreProcess() const { return preProcess_; }
    void SetPreProcess(bool value);
    bool RespectPalette() const { return workBitmap_->RespectPalette(); }
    void SetRespectPalette(bool value);
    bool SmoothStretching() const override { return workBitmap_->SmoothStretching(); }
    void SetSmoothStretching(bool value);
    bool Transparent() const;
    void SetTransparent(bool value);
    TColor TransparentColor() const { return workBitmap_->TransparentColor(); }
    void SetTransparentColor(TColor value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }

    // The result of the current settings: waits for a run still under way.
    TfcBitmap& WorkBitmap() {
        bitmapOptions_->Finish();
        return *workBitmap_;
    }
    TRect BoundsRect() const { return bounds_; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    bool InAutoSize() const { return inAutoSize_; }
    bool InSetBounds() const { return inSetBounds_; }

    // ---- Loading state -----------------------------------------------------
    bool Loading() const override { return loading_; }
    void BeginLoading() { loading_ = true; }
    // End of loading: UpdateAutoSize, then the pipeline.
    virtual void Loaded();
    bool Destroying() const { return destroying_; }

    // ---- Operations --------------------------------------------------------
    virtual void BitmapOptionsChanged();
    virtual void UpdateAutoSize();
    virtual bool PictureEmpty() const;
    virtual void AddChangeLink(TfcImagerChangeLink* link);
    virtual void ResizeWorkBitmap();
    virtual void UpdateWorkBitmap();
    virtual void RemoveChangeLink(TfcImagerChangeLink* link);
    // Copies the work bitmap into a device-dependent platform bitmap for the clipboard.
    virtual void CopyToClipboard(const std::function<void(const TBitmap&)>& clipboard);
    virtual void Invalidate();
    virtual void SetBounds(int left, int top, int width, int height);
    // Paints onto a canvas in control coordinates.
    virtual void Paint(TCanvas& canvas);
    TRect GetDrawRect() const;

private:
    void PictureChanged();
    void NotifyChangeLinks();

    TfcImagerHost* host_;
    std::unique_ptr<TPicture> picture_;
    std::unique_ptr<TfcBitmap> workBitmap_;
    std::unique_ptr<TfcBitmapOptions> bitmapOptions_;
    std::vector<TfcImagerChangeLink*> changeLinks_;
    TRect bounds_ = Rect(0, 0, 100, 100);
    TfcImagerDrawStyle drawStyle_ = TfcImagerDrawStyle::dsNormal;
    bool alignNone_ = true;
    bool autoSize_ = false;
    bool preProcess_ = true;
    bool visible_ = true;
    bool loading_ = false;
    bool destroying_ = false;
    bool inAutoSize_ = false;
    bool inSetBounds_ = false;
    bool resizing_ = false;
};

// ProportionalRect: the largest rectangle of a width x height picture's proportions in
// 0, 0, W, H, anchored at the top-left corner. Empty for any zero size.
TRect ProportionalRect(int controlWidth, int controlHeight, int width, int height);

}  // namespace pixmerge
