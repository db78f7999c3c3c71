#pragma once
// The small graphic framework that pictures live in: persistent objects with
// assignment, graphics that draw themselves onto a canvas and read and write
// themselves over streams, and a picture container that holds one graphic.

#include "canvas.h"
#include "geometry.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace pixmerge {

// Assignment between objects of different kinds: Assign asks the source to
// assign itself (AssignTo); an object that cannot raises EConvertError
// "Cannot assign a <source> to a <destination>".
class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::string ClassName() const = 0;
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent& dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;

    friend class TPersistentAccess;
};

// Lets a class call AssignTo of another object, as the generic assignment does.
class TPersistentAccess {
public:
    static void AssignTo(const TPersistent& source, TPersistent& dest) { source.AssignTo(dest); }
};

class TGraphic : public TPersistent {
public:
    using TNotifyEvent = std::function<void(TGraphic* sender)>;

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    TNotifyEvent OnChange;

    // A new empty graphic of the same kind.
    virtual std::unique_ptr<TGraphic> CreateNew() const = 0;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;

    // Draws the graphic onto the canvas, fitted into rect.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    virtual void LoadFromStream(std::istream& stream) = 0;
    virtual void SaveToStream(std::ostream& stream) const = 0;
    // Errors name the file. Files are opened and replaced as file_io.h says: only a
    // regular file is read, and a save goes through a new file renamed over the
    // target, so a failed save leaves the old file as it was.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    // Base behaviour: marks the graphic modified and raises OnChange.
    virtual void Changed(TGraphic* sender);

private:
    bool transparent_ = false;
    bool modified_ = false;
};

// Holds one graphic (or none) and reports every change of it through OnChange.
class TPicture : public TPersistent {
public:
    // Reads a file into a new graphic; its errors name the file.
    using TFileReader = std::function<std::unique_ptr<TGraphic>(const std::string& path)>;
    using TNotifyEvent = std::function<void(TPicture* sender)>;

    TPicture() = default;
    ~TPicture() override;
    std::string ClassName() const override { return "TPicture"; }

    TGraphic* Graphic() const { return graphic_.get(); }
    // Stores a copy of the graphic (nullptr empties the picture).
    void SetGraphic(const TGraphic* graphic);
    // Holds the graphic itself, without a copy. Its other holders replace it rather than change it in
    // place, since the picture's readers (a worker thread among them) may keep it past the next change.
    void ShareGraphic(std::shared_ptr<TGraphic> graphic);
    std::shared_ptr<TGraphic> SharedGraphic() const { return graphic_; }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Loads the file with the reader registered for its extension (letter case ignored). By
    // itself TPicture reads Windows bitmap files (".bmp") only, as a TBitmap through the engine's
    // BMP reader; the other picture file formats come in when the program registers the codecs'
    // readers (RegisterPictureFileFormats in codecs/image_file.h).
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    // Copies a picture's graphic, or takes a graphic as the picture's graphic.
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

    // The reader of files with the extension, given with its dot (".png"). Later registrations win.
    static void RegisterFileFormat(std::string_view extension, TFileReader reader);

protected:
    void AssignTo(TPersistent& dest) const override;

private:
    void TakeGraphic(std::shared_ptr<TGraphic> graphic);
    void Changed();

    std::shared_ptr<TGraphic> graphic_;
};

// The text with ASCII letters in lower case.
std::string LowerCase(std::string_view text);

// Lower-cased extension of a path, with its dot (".bmp"); empty when there is none.
std::string FileExtension(std::string_view path);

}  // namespace pixmerge
