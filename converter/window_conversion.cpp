/*
 * Reads a conversion request from the window's panels and viewer, plans it and asks the plan's
 * question if it has one, then converts on a worker std::jthread while the user-interface thread
 * keeps running. Prepare must come before Begin, because the worker reads only request_ and plan_,
 * which are set by then. Its listener calls and its end come back as queued calls, so done_,
 * current_, results_ and the flags change only on the user-interface thread. EndRun runs once the
 * end has arrived and no failure question is open; it joins the worker, sets the wallpaper,
 * reports and emits finished.
 */
#include "converter/window_conversion.h"

#include "codecs/conversion_jobs.h"
#include "converter/conversion_progress.h"
#include "converter/format_panel.h"
#include "converter/multi_image.h"
#include "converter/source_panel.h"
#include "converter/target_panel.h"
#include "platform/desktop_wallpaper.h"
#include "platform/dialogs.h"

#include <exception>
#include <utility>

namespace pixmerge {

// The viewer's load and save options are copied here, at the call; the run is handed only the
// request, so it keeps these values.
TConversionRequest ConversionRequest(const TSourcePanel& source, const TFormatPanel& format,
                                     const TTargetPanel& target, const TPMultiImage& viewer,
                                     const QString& windowsFolder) {
    TConversionRequest request;
    request.sources = source.Sources();
    request.sourceFolder = source.Folder().toStdString();
    request.format = format.ChosenFormat();
    request.targetListVisible = target.TargetFilesShown();
    request.nameEdit = target.Name().toStdString();
    request.useAsWallpaper = target.UseAsWallpaper();
    request.windowsFolder = windowsFolder.toStdString();
    request.targetFolder = target.Folder().toStdString();
    request.load.readRes = viewer.ImageReadRes();
    request.load.dither = viewer.ImageDither();
    request.load.tiffPage = viewer.TiffPage();
    request.save.writeRes = viewer.ImageWriteRes();
    request.save.jpegQuality = viewer.JPegSaveQuality();
    request.save.jpegSmooth = viewer.JPegSaveSmooth();
    request.save.pngInterlaced = viewer.PNGInterLaced();
    request.save.tiffCompression = viewer.TifSaveCompress();
    request.save.tiffAppend = viewer.TiffAppend();
    return request;
}

TWindowConversion::TWindowConversion() = default;

// Joining here makes the destructor wait until the worker stops reading plan_ and request_; once
// EndRun has joined, the thread is not joinable and this join is skipped.
TWindowConversion::~TWindowConversion() {
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

bool TWindowConversion::Prepare(const TConversionRequest& request) {
    request_ = request;
    plan_ = PlanConversion(request_);
    const QString question = QString::fromStdString(PlanQuestion(plan_));
    if (!question.isEmpty()) {
        const bool existing = plan_.ExistingTargets() > 0;
        const QStringList answers = existing ? QStringList{"&Skip Them", "&Replace Them", "Cancel"}
                                             : QStringList{"&Convert", "Cancel"};
        const QString ask = existing
                                ? "Skip the sources of the existing files, replace those files, or cancel?"
                                : "Convert, or cancel?";
        const int answer =
            Dialogs().Ask(kApplicationTitle, question + "\n\n" + ask, answers, QMessageBox::Question);
        // Cancel is always the last button: index 2 of three when targets exist, 1 of two
        // otherwise. With existing targets, 0 skips them and 1, Replace, leaves the plan as it is.
        if (answer == answers.size() - 1) return false;
        if (existing && answer == 0) SkipExistingTargets(plan_);
    }
    return true;
}

void TWindowConversion::Begin() {
    results_.clear();
    done_ = 0;
    current_.clear();
    askedAboutFailures_ = asking_ = runEnded_ = false;
    clock_.start();
    EmitProgress();
    // The jthread passes its own stop token in; Stop and the destructor request it, and both the
    // converter and RunConversion are given it.
    worker_ = std::jthread([this](std::stop_token stop) {
        std::vector<TFileResult> results =
            RunConversion(plan_, PictureFileConverter(request_, stop), DefaultConversionJobs(), stop, *this);
        // The results move into the posted call; OnRunEnded, on the user-interface thread, is the
        // only place that fills results_.
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)]() mutable { OnRunEnded(std::move(results)); },
            Qt::QueuedConnection);
    });
}

void TWindowConversion::Stop() {
    worker_.request_stop();
}

// On the run's threads: passed on to the user-interface thread.
void TWindowConversion::Started(std::size_t file) {
    QMetaObject::invokeMethod(
        this, [this, file] { OnStarted(file); }, Qt::QueuedConnection);
}

void TWindowConversion::Finished(std::size_t file, const TFileResult& result) {
    QMetaObject::invokeMethod(
        this, [this, file, result] { OnFinished(file, result); }, Qt::QueuedConnection);
}

void TWindowConversion::OnStarted(std::size_t file) {
    current_ = QString::fromStdString(plan_.files[file].source);
    EmitProgress();
}

void TWindowConversion::OnFinished(std::size_t file, const TFileResult& result) {
    ++done_;
    EmitProgress();
    // std::exchange sets askedAboutFailures_ before the box opens, so only the first Failed result
    // asks; every later failure returns here once counted.
    if (result.outcome != TFileOutcome::Failed || std::exchange(askedAboutFailures_, true)) return;
    // The run goes on while the question is open; its end waits for the answer.
    asking_ = true;
    const int answer = Dialogs().Ask(
        kApplicationTitle,
        QString(
            "Cannot convert \"%1\": %2\n\nGo on with the other files? Files that fail are listed when the "
            "run ends, without further questions.")
            .arg(QString::fromStdString(plan_.files[file].source), QString::fromStdString(result.reason)),
        {"&Go On", "&Stop"}, QMessageBox::Critical);
    asking_ = false;
    if (answer == 1) Stop();
    // When OnRunEnded came while the box was open, it left EndRun to this point.
    if (runEnded_) EndRun();
}

void TWindowConversion::OnRunEnded(std::vector<TFileResult> results) {
    results_ = std::move(results);
    runEnded_ = true;
    if (!asking_) EndRun();
}

void TWindowConversion::EndRun() {
    // The worker has already posted its end, so this only waits for the thread to exit; Running is
    // false afterwards.
    worker_.join();
    if (const std::optional<std::string> wallpaper = WallpaperAfter(request_, plan_, results_)) {
        try {
            ApplyDesktopWallpaper(QString::fromStdString(*wallpaper));
        } catch (const std::exception& error) {
            ShowErrorBox(error);
        }
    }
    const TRunSummary summary = SummaryOf(plan_, results_);
    const QString line = QString::fromStdString(summary.line);
    if (summary.failed > 0)
        Dialogs().ShowReport(kApplicationTitle, "The conversion is over: " + line,
                             QString::fromStdString(summary.details), QMessageBox::Warning);
    // For example, 12 files with 4 converted, 1 failed and 7 stopped give "Stopped: 4 of 12
    // converted, 1 failed".
    QString status = QString("%1 of %2 converted").arg(summary.converted).arg(plan_.files.size());
    if (summary.failed > 0) status += QString(", %1 failed").arg(summary.failed);
    if (summary.skipped > 0) status += QString(", %1 skipped").arg(summary.skipped);
    if (summary.stopped > 0) status = "Stopped: " + status;
    emit finished(status, line);
}

void TWindowConversion::EmitProgress() {
    const auto total = plan_.files.size();
    emit progressed(done_, int(total), current_,
                    QString::fromStdString(TimeLeftText(std::chrono::milliseconds(clock_.elapsed()),
                                                        std::size_t(done_), total)));
}

}  // namespace pixmerge
