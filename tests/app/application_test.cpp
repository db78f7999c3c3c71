// The application object: an exception escaping an event handler is shown in an
// error box and the program goes on.

#include "app/application.h"

#include "tests/support/qt_tests.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

namespace pixmerge {
namespace {

class TThrowingObject : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("Bitmap too large"); }
};

TEST(ApplicationTest, ShowsAnEscapedExceptionInAnErrorBoxAndGoesOn) {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answers the box once it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    answer.start(1);

    TThrowingObject receiver;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(caption, "QEV Pixmerge");
    EXPECT_EQ(text, "Bitmap too large");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace pixmerge

int main(int argc, char** argv) {
    return pixmerge::test::RunQtTests<pixmerge::TPixmergeApplication>(argc, argv);
}
