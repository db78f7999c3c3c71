#pragma once
// The converter window's side of a conversion run: the request read from the
// window's panels, and each step carried out through the viewer (load and
// save), the desktop (the wallpaper) and message boxes, the file's number
// shown in a status panel. While a run lasts, Esc ends it after the current
// file and other input to the program's windows is dropped; the program's
// request to quit ends it too, and the program quits once the run is over.

#include "converter/conversion_run.h"

#include <QString>

class QLabel;

namespace pixmerge {

class TFormatPanel;
class TPMultiImage;
class TSourcePanel;
class TTargetPanel;

// What the run reads from the window as it starts.
TConversionRequest ConversionRequest(const TSourcePanel& source, const TFormatPanel& format,
                                     const TTargetPanel& target, const QString& windowsFolder);

class TViewerConversion : private TConversionSteps {
public:
    TViewerConversion(TPMultiImage& viewer, QLabel& filePanel);

    void Run(const TConversionRequest& request);
    // Ends the run after the current file.
    void Cancel() { cancelled_ = true; }
    // Whether the program is ending: asked to quit during the run, or closing down.
    bool ProgramTerminating() const;

private:
    void Starting(int number, int count) override;
    bool LoadSource(const std::string& path) override;
    bool SaveTarget(TImageFileFormat format, const std::string& path) override;
    void SetWallpaper(const std::string& path) override;
    void Report(const std::string& message) override;
    bool CancelRequested() override;

    TPMultiImage& viewer_;
    QLabel& filePanel_;
    // Set during a run by Esc, and by the application's request to quit.
    bool cancelled_ = false;
    bool quitRequested_ = false;
};

}  // namespace pixmerge
