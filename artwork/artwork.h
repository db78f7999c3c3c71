#pragma once
// The program's own pictures, generated procedurally: the same bytes on every
// call and every machine. Each function sizes the buffer and fills every pixel;
// the buffer keeps 24 bits per pixel.

#include "engine/fc_bitmap.h"

namespace pixmerge::artwork {

// A lakeside landscape at sunset of any size (at least 1 x 1).
void DrawSamplePicture(TfcBitmap& bitmap, int width, int height);

// The main window's built-in pictures: the landscape at 640 x 480, and a
// stained-glass flower at 320 x 240 to blend over it.
void DrawMainSamplePicture(TfcBitmap& bitmap);
void DrawOverlaySamplePicture(TfcBitmap& bitmap);

// The landscape at 640 x 480, drawn on the first call only (it takes a fifth of a
// second): the splash and every main window show the same one.
const TfcBitmap& MainSamplePicture();

// Quiet woven textures of 128 x 128 that tile without a seam: a dark one for
// the window's panels and a pale one for drop-down menus.
void DrawPanelTexture(TfcBitmap& bitmap);
void DrawMenuTexture(TfcBitmap& bitmap);

// The window icon, 64 x 64: two translucent discs overlapping.
void DrawAppIcon(TfcBitmap& bitmap);
// The same design at size x size pixels, for the installed icons.
void DrawAppIcon(TfcBitmap& bitmap, int size);

}  // namespace pixmerge::artwork
