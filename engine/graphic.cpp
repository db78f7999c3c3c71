/*
 * Implements assignment between persistent objects, change notification and file reading and
 * writing for graphics, and the picture container with its reader registry keyed by file
 * extension. Assign always goes through the source's AssignTo, and the base AssignTo comes back to
 * the destination's AssignError, so a pair that no class handles raises EConvertError naming both
 * classes. A picture holds its graphic through a shared pointer and hooks the graphic's OnChange
 * so that the picture's own OnChange fires. The registry is one process-wide map guarded by a
 * mutex and starts with the ".bmp" reader.
 */
#include "graphic.h"

#include "bitmap.h"
#include "errors.h"
#include "file_io.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <typeinfo>

namespace pixmerge {

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    // Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
    // values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

void TPersistent::Assign(const TPersistent* source) {
    // AssignError never returns, so a null source never reaches the dereference below; the message
    // then reads "Cannot assign a nil to a <this class>".
    if (!source) AssignError(nullptr);
    // The source chooses how to assign itself; the base AssignTo ends in dest.AssignError(source).
    TPersistentAccess::AssignTo(*source, *this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
    dest.AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
    const std::string sourceName = source ? source->ClassName() : "nil";
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

void TGraphic::SetTransparent(bool value) {
    // Setting the same value neither marks the graphic modified nor raises OnChange.
    if (value == transparent_) return;
    transparent_ = value;
    Changed(this);
}

void TGraphic::Changed(TGraphic*) {
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& path) {
    const TInputFile file = OpenInputFile(path);
    // The stream is declared after the file, so it is destroyed first and the descriptor stays
    // open until the stream's buffer is gone.
    TFileStream stream(file.descriptor.Get());
    try {
        LoadFromStream(stream);
    } catch (const EInvalidGraphic& error) {
        // Only EInvalidGraphic gets the quoted path in front, as in "\"a.bmp\": <message>"; other
        // exceptions pass out unchanged.
        throw EInvalidGraphic("\"" + path + "\": " + error.what());
    }
}

void TGraphic::SaveToFile(const std::string& path) const {
    // WriteFileReplacing hands over an iostream, which binds to this ostream parameter; it also
    // wraps any error with the path.
    WriteFileReplacing(path, [this](std::ostream& stream) { SaveToStream(stream); });
}

std::string FileExtension(std::string_view path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    // A name starting with its only dot, such as ".hidden", has no extension. Only the file name
    // is searched, so "x.d/file" gives an empty extension, and "a.tar.GZ" gives ".gz".
    if (dot == std::string::npos || dot == 0) return {};
    return LowerCase(std::string_view(name).substr(dot));
}

// ---- TPicture -------------------------------------------------------------

namespace {

struct FormatRegistry {
    std::mutex mutex;
    std::map<std::string, TPicture::TFileReader> readers;
};

std::unique_ptr<TGraphic> ReadBitmapFile(const std::string& path) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile(path);
    return bitmap;
}

// The engine reads Windows bitmap files itself; other readers are registered by the program.
FormatRegistry& Formats() {
    // The function-local static is built on first use, with ".bmp" already registered.
    static FormatRegistry registry{{}, {{".bmp", ReadBitmapFile}}};
    return registry;
}

// The reader of the extension, or null.
TPicture::TFileReader ReaderOf(std::string_view extension) {
    FormatRegistry& registry = Formats();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.readers.find(LowerCase(extension));
    // A copy of the reader is returned, so the caller runs it after the lock is released.
    return found == registry.readers.end() ? nullptr : found->second;
}

}  // namespace

TPicture::~TPicture() {
    // The graphic may be shared and outlive this picture, and its OnChange captures this picture,
    // so it is cleared here.
    if (graphic_) graphic_->OnChange = nullptr;
}

void TPicture::RegisterFileFormat(std::string_view extension, TFileReader reader) {
    FormatRegistry& registry = Formats();
    std::lock_guard lock(registry.mutex);
    // Assigning through operator[] replaces an earlier reader of the same extension.
    registry.readers[LowerCase(extension)] = std::move(reader);
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    if (!graphic) {
        TakeGraphic(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy = graphic->CreateNew();
    // The copy is made through the kind's own Assign; if that throws, the picture keeps its old
    // graphic.
    copy->Assign(graphic);
    TakeGraphic(std::move(copy));
}

void TPicture::ShareGraphic(std::shared_ptr<TGraphic> graphic) {
    TakeGraphic(std::move(graphic));
}

void TPicture::LoadFromFile(const std::string& path) {
    const TFileReader read = ReaderOf(FileExtension(path));
    if (!read) throw EInvalidGraphic("Unknown picture file extension of \"" + path + "\"");
    // If the reader throws, the old graphic stays; otherwise the returned unique_ptr becomes the
    // shared graphic.
    TakeGraphic(read(path));
}

void TPicture::SaveToFile(const std::string& path) const {
    // An empty picture writes nothing and leaves any existing file as it was.
    if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        SetGraphic(picture->Graphic());
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::AssignTo(TPersistent& dest) const {
    const TGraphic* held = graphic_.get();
    // Only a destination of exactly the held graphic's dynamic type receives a copy; every other
    // case raises the assignment error.
    if (held && typeid(*held) == typeid(dest))
        dest.Assign(held);
    else
        TPersistent::AssignTo(dest);
}

void TPicture::TakeGraphic(std::shared_ptr<TGraphic> graphic) {
    // The old graphic is unhooked first, so its later changes no longer reach this picture.
    if (graphic_) graphic_->OnChange = nullptr;
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = [this](TGraphic*) { Changed(); };
    // OnChange fires on every call, including when the picture is emptied.
    Changed();
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

}  // namespace pixmerge
