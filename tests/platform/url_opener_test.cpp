// Opening web and mail addresses: only when the desktop names a handler for
// the scheme, and then through Qt's URL services.

#include "platform/url_opener.h"

#include "tests/support/suite_application.h"

#include <gtest/gtest.h>

#include <QDesktopServices>

#include <memory>

namespace pixmerge {
namespace {

// Answers every command with one text and keeps the commands.
class TAnsweringRunner final : public TCommandRunner {
public:
    explicit TAnsweringRunner(QString answer) : answer_(std::move(answer)) {}
    QString Run(const QString& program, const QStringList& arguments) override {
        commands << (QStringList{program} + arguments).join(u' ');
        return answer_;
    }

    QStringList commands;

private:
    QString answer_;
};

// Takes the place of the desktop's launcher.
class TUrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST(UrlOpener, OpensOnlyWhereTheDesktopHasAHandlerForTheScheme) {
    // Qt's URL services need an application; the test program may already have one.
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) application = test::SuiteApplication();
    TUrlRecorder recorder;
    for (const char* scheme : {"https", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");

    const QUrl site("https://www.example.com/"), mail("mailto:support@example.com");
    TAnsweringRunner none(""), browser("firefox-esr.desktop\n");
    EXPECT_FALSE(OpenUrl(site, none));
    EXPECT_FALSE(OpenUrl(mail, none));
    EXPECT_EQ(none.commands, QStringList({"xdg-mime query default x-scheme-handler/https",
                                          "xdg-mime query default x-scheme-handler/mailto"}));
    EXPECT_TRUE(recorder.opened.isEmpty());

    EXPECT_TRUE(OpenUrl(site, browser));
    EXPECT_TRUE(OpenUrl(mail, browser));
    EXPECT_EQ(recorder.opened, QList<QUrl>({site, mail}));
    for (const char* scheme : {"https", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace pixmerge

#include "url_opener_test.moc"
