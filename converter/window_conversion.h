#pragma once
// The converter window's side of a conversion run. The run is settled before
// it starts (names, and one question when targets exist or were renamed), then
// its files are converted on threads of its own, several at once, while the
// window stays free: progress comes back as signals. The first failure asks
// whether to go on or stop; the end sets the wallpaper and, when files failed,
// shows one summary.

#include "converter/conversion_run.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <stop_token>
#include <thread>
#include <vector>

namespace pixmerge {

class TFormatPanel;
class TPMultiImage;
class TSourcePanel;
class TTargetPanel;

// What the run reads from the window as it starts: the panels, and the viewer's load and save options.
TConversionRequest ConversionRequest(const TSourcePanel& source, const TFormatPanel& format,
                                     const TTargetPanel& target, const TPMultiImage& viewer,
                                     const QString& windowsFolder);

class TWindowConversion : public QObject, private TConversionListener {
    Q_OBJECT

public:
    TWindowConversion();
    // Stops a run and waits for the files being converted.
    ~TWindowConversion() override;

    // Plans the run and asks about existing and renamed targets; false when the user cancels.
    bool Prepare(const TConversionRequest& request);
    // Starts the prepared run.
    void Begin();
    bool Running() const { return worker_.joinable(); }
    // Ends the run once the files being converted are written; finished follows.
    void Stop();

signals:
    // done of total files are done; file is the source being converted last.
    void progressed(int done, int total, const QString& file, const QString& timeLeft);
    // The run is over: what it did, briefly ("Stopped: 4 of 12 converted") and in a line.
    void finished(const QString& status, const QString& summary);

private:
    void Started(std::size_t file) override;
    void Finished(std::size_t file, const TFileResult& result) override;
    void OnStarted(std::size_t file);
    void OnFinished(std::size_t file, const TFileResult& result);
    void OnRunEnded(std::vector<TFileResult> results);
    void EndRun();
    void EmitProgress();

    TConversionRequest request_;
    TConversionPlan plan_;
    std::vector<TFileResult> results_;
    std::stop_source stop_;
    std::jthread worker_;
    QElapsedTimer clock_;
    int done_ = 0;
    QString current_;
    bool askedAboutFailures_ = false;
    bool asking_ = false;    // the first failure's question is open
    bool runEnded_ = false;  // the run's threads are done
};

}  // namespace pixmerge
