/*
 * Keeps an imager's picture, its work bitmap and its effect settings in step with the control's
 * bounds and draw style, and paints the result. Changes to the picture and to the settings come
 * back here through OnChange handlers set in the constructor. A picture change resizes the work
 * bitmap, which reruns the pipeline; a settings change invalidates the control and notifies the
 * change links. The work bitmap takes the picture's size when preprocessing or in Normal and
 * Center styles, else the control's. Flags stop SetBounds, ResizeWorkBitmap, UpdateWorkBitmap and
 * UpdateAutoSize from calling each other in circles, and nothing runs while loading.
 */
#include "imager_core.h"

#include <algorithm>

namespace pixmerge {

// Fits width by height into the control, keeping the aspect ratio and anchored at the top left.
// Any size of zero or less gives an empty rectangle.
TRect ProportionalRect(int controlWidth, int controlHeight, int width, int height) {
    if (controlWidth <= 0 || controlHeight <= 0 || width <= 0 || height <= 0) return {};
    // The side whose ratio is larger fills the control. Example: control 200x100, picture 400x400:
    // 4 >= 2, so the width becomes 400*100/400 = 100, giving 100x100. The product is taken in 64
    // bits so that large sizes do not overflow.
    if (double(height) / controlHeight >= double(width) / controlWidth)
        return Rect(0, 0, int(std::int64_t(width) * controlHeight / height), controlHeight);
    return Rect(0, 0, controlWidth, int(std::int64_t(height) * controlWidth / width));
}

TfcImagerCore::TfcImagerCore(TfcImagerHost* host)
    : host_(host),
      picture_(std::make_unique<TPicture>()),
      workBitmap_(std::make_unique<TfcBitmap>()),
      bitmapOptions_(std::make_unique<TfcBitmapOptions>(this)) {
    // The settings read the picture as their source and write into the work bitmap, so both
    // handlers must be set before either changes.
    picture_->OnChange = [this](TPicture*) { PictureChanged(); };
    workBitmap_->SetRespectPalette(true);
    bitmapOptions_->OnChange = [this](TfcBitmapOptions*) { BitmapOptionsChanged(); };
    bitmapOptions_->SetTargetBitmap(workBitmap_.get());
    bitmapOptions_->SetSourcePicture(picture_.get());
}

TfcImagerCore::~TfcImagerCore() {
    // Cleared first, so changes raised while members are torn down never reach a half-destroyed
    // core.
    destroying_ = true;
    picture_->OnChange = nullptr;
    bitmapOptions_->OnChange = nullptr;
}

void TfcImagerCore::SetAutoSize(bool value) {
    if (value == autoSize_) return;
    autoSize_ = value;
    UpdateAutoSize();
}

void TfcImagerCore::SetDrawStyle(TfcImagerDrawStyle value) {
    if (value == drawStyle_) return;
    drawStyle_ = value;
    // Set before the resize, so the run it starts already tiles.
    bitmapOptions_->SetTileMode(value == TfcImagerDrawStyle::dsTile);
    ResizeWorkBitmap();
    Invalidate();
}

void TfcImagerCore::SetPreProcess(bool value) {
    if (value == preProcess_) return;
    preProcess_ = value;
    ResizeWorkBitmap();
}

void TfcImagerCore::SetRespectPalette(bool value) {
    // The run does not read this property, so only a repaint follows.
    workBitmap_->SetRespectPalette(value);
    Invalidate();
}

void TfcImagerCore::SetSmoothStretching(bool value) {
    // The run snapshots the target's properties, so the pipeline must run again.
    workBitmap_->SetSmoothStretching(value);
    UpdateWorkBitmap();
    Invalidate();
}

bool TfcImagerCore::Transparent() const {
    return !PictureEmpty() && picture_->Graphic()->Transparent();
}

void TfcImagerCore::SetTransparent(bool value) {
    if (!PictureEmpty()) picture_->Graphic()->SetTransparent(value);
    Invalidate();
}

void TfcImagerCore::SetTransparentColor(TColor value) {
    workBitmap_->SetTransparentColor(value);
    UpdateWorkBitmap();
    Invalidate();
}

void TfcImagerCore::Loaded() {
    loading_ = false;
    UpdateAutoSize();
    // Nothing ran while loading, so this forces a full run from the source.
    bitmapOptions_->SourceChanged();
    bitmapOptions_->ApplyEffects();
}

void TfcImagerCore::BitmapOptionsChanged() {
    // Erases the background only when the picture is transparent.
    if (host_ && host_->HasParent()) host_->InvalidateRect(bounds_, Transparent());
    NotifyChangeLinks();
}

void TfcImagerCore::PictureChanged() {
    if (destroying_) return;
    ResizeWorkBitmap();
    if (host_ && host_->HasParent()) host_->InvalidateRect(bounds_, true);
    NotifyChangeLinks();
}

void TfcImagerCore::NotifyChangeLinks() {
    // Each link sees the work bitmap as its Sender. A link added twice is called twice;
    // RemoveChangeLink drops every copy.
    for (TfcImagerChangeLink* link : changeLinks_) {
        link->Sender = workBitmap_.get();
        link->Change();
    }
}

void TfcImagerCore::AddChangeLink(TfcImagerChangeLink* link) {
    changeLinks_.push_back(link);
}

void TfcImagerCore::RemoveChangeLink(TfcImagerChangeLink* link) {
    changeLinks_.erase(std::remove(changeLinks_.begin(), changeLinks_.end(), link), changeLinks_.end());
}

bool TfcImagerCore::PictureEmpty() const {
    return !picture_ || !picture_->Graphic() || picture_->Graphic()->Empty();
}

void TfcImagerCore::UpdateAutoSize() {
    if (!autoSize_ || PictureEmpty() || loading_ || !alignNone_) return;
    // Makes SetBounds take its short path, which skips ResizeWorkBitmap and so cannot come back
    // here.
    inAutoSize_ = true;
    if (picture_->Width() != Width() || picture_->Height() != Height())
        SetBounds(bounds_.Left, bounds_.Top, picture_->Width(), picture_->Height());
    inAutoSize_ = false;
}

void TfcImagerCore::ResizeWorkBitmap() {
    if (loading_) return;
    // Set while the size changes, so that an empty result (a control of zero size) does not
    // send UpdateWorkBitmap back here.
    const bool wasResizing = resizing_;
    resizing_ = true;
    try {
        // Picture size when the bitmap is scaled at paint time or not scaled at all; otherwise the
        // pipeline stretches or tiles into the control's size.
        const bool pictureSize = preProcess_ || drawStyle_ == TfcImagerDrawStyle::dsNormal ||
                                 drawStyle_ == TfcImagerDrawStyle::dsCenter;
        if (pictureSize)
            workBitmap_->ChangeSize(picture_->Width(), picture_->Height());
        else
            workBitmap_->ChangeSize(Width(), Height());
        UpdateWorkBitmap();
    } catch (...) {
        // Restored rather than cleared, because calls nest through UpdateWorkBitmap.
        resizing_ = wasResizing;
        throw;
    }
    resizing_ = wasResizing;
    UpdateAutoSize();
}

void TfcImagerCore::UpdateWorkBitmap() {
    if (PictureEmpty() || loading_) return;
    if (workBitmap_->Empty()) {
        // Inside a resize an empty bitmap means a control of zero size; resizing again would loop.
        if (resizing_) return;  // nothing to run the pipeline on
        ResizeWorkBitmap();
    }
    // The picture, the size or a property of the work bitmap changed: nothing kept is used again.
    bitmapOptions_->SourceChanged();
    bitmapOptions_->ApplyEffects();
}

void TfcImagerCore::CopyToClipboard(const std::function<void(const TBitmap&)>& clipboard) {
    TBitmap bitmap;
    // Converts to the device format before handing the copy to the callback.
    bitmap.SetPixelFormat(TPixelFormat::pfDevice);
    WorkBitmap().SaveToBitmap(bitmap);
    clipboard(bitmap);
}

void TfcImagerCore::Invalidate() {
    // SetBounds repaints through UpdateParent itself.
    if (inSetBounds_) return;
    if (host_ && host_->HasParent()) host_->InvalidateRect(bounds_, true);
}

void TfcImagerCore::SetBounds(int left, int top, int width, int height) {
    const TRect bounds = Bounds(left, top, width, height);
    // A move only, or an autosize, applies the bounds without resizing the work bitmap.
    if ((width == Width() && height == Height()) || inAutoSize_) {
        bounds_ = bounds;
        if (host_) host_->ApplyBounds(bounds_);
        return;
    }
    inSetBounds_ = true;
    try {
        const bool hasParent = host_ && host_->HasParent();
        const bool parentOpaque = hasParent && host_->ParentOpaque();
        // The parent is opaque only while the geometry changes; its own setting is restored
        // afterwards.
        if (hasParent) host_->SetParentOpaque(true);
        bounds_ = bounds;
        if (host_) host_->ApplyBounds(bounds_);
        if (hasParent) host_->SetParentOpaque(parentOpaque);
        if (visible_ && host_) host_->UpdateParent();
        ResizeWorkBitmap();
    } catch (...) {
        inSetBounds_ = false;
        throw;
    }
    inSetBounds_ = false;
}

TRect TfcImagerCore::GetDrawRect() const {
    const int w = Width(), h = Height();
    const int bw = workBitmap_->Width(), bh = workBitmap_->Height();
    switch (drawStyle_) {
        case TfcImagerDrawStyle::dsNormal: return Rect(0, 0, picture_->Width(), picture_->Height());
        case TfcImagerDrawStyle::dsCenter: {
            // Example: control 100 wide, bitmap 40: x = 50 - 20 = 30, right edge 70.
            const int x = w / 2 - bw / 2, y = h / 2 - bh / 2;
            return Rect(x, y, w - x, h - y);
        }
        case TfcImagerDrawStyle::dsStretch:
        case TfcImagerDrawStyle::dsTile: return Rect(0, 0, w, h);
        case TfcImagerDrawStyle::dsProportional: return ProportionalRect(w, h, bw, bh);
    }
    return {};
}

void TfcImagerCore::Paint(TCanvas& canvas) {
    if (destroying_) return;
    // Nothing is drawn this time; UpdateWorkBitmap fills the bitmap first.
    if (workBitmap_->Empty()) {
        // The pipeline's OnChange invalidates the control, so the next paint shows the result.
        if (!PictureEmpty()) UpdateWorkBitmap();
        return;
    }
    const TRect r = GetDrawRect();
    // Without preprocessing the bitmap already has the size it is drawn at, so it is drawn
    // unscaled at the rectangle's corner.
    if (!preProcess_) {
        canvas.Draw(r.Left, r.Top, *workBitmap_);
        return;
    }
    switch (drawStyle_) {
        case TfcImagerDrawStyle::dsNormal:
        case TfcImagerDrawStyle::dsCenter: canvas.Draw(r.Left, r.Top, *workBitmap_); break;
        case TfcImagerDrawStyle::dsStretch:
        case TfcImagerDrawStyle::dsProportional: canvas.StretchDraw(r, *workBitmap_); break;
        case TfcImagerDrawStyle::dsTile: workBitmap_->TileDraw(canvas, r); break;
    }
}

}  // namespace pixmerge
