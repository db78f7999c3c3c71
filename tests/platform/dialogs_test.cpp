// Qt's file dialogs as the windows run them: the filter in any letter case, the place they open in, and
// the open dialog's preview of the highlighted file.

#include "platform/dialogs.h"

#include "tests/support/suite_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace pixmerge {
namespace {

class QtDialogsTest : public testing::Test {
protected:
    // An application of their own: the other tests of this program expect none.
    static void SetUpTestSuite() { application = test::SuiteApplication(); }
    static void TearDownTestSuite() { application.reset(); }

    void SetUp() override {
        for (const char* name : {"a.JPG", "b.png", "c.png", "notes.txt"}) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    }

    // Runs the open or the save dialog; act gets the shown dialog and ends it.
    std::optional<QString> Open(const TFilePlace& start, const std::function<void(QFileDialog&)>& act) {
        ActOnDialog(act);
        return Dialogs().ChooseFileToOpen("Open", "Pictures (*.jpg *.png);;All files (*)", start, previewer);
    }
    std::optional<QString> Save(const TFilePlace& start, const std::function<void(QFileDialog&)>& act) {
        ActOnDialog(act);
        return Dialogs().ChooseFileToSave("Save", "BMP files (*.bmp);;PNG files (*.png)", "bmp", start);
    }
    static void ActOnDialog(const std::function<void(QFileDialog&)>& act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
    }

    static void Type(QFileDialog& dialog, const QString& name) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        // Typed into the focused name field, the name replaces the file selected in the list.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The names the dialog lists, once its folder has been read.
    static QStringList Listed(QFileDialog& dialog, int count) {
        auto* list = dialog.findChild<QListView*>("listView");
        QStringList names;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            names.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                if (!list->isRowHidden(row))
                    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            return names.size() >= count;
        }));
        names.sort();
        return names;
    }

    // Moves the highlight as the arrow keys do.
    static void Highlight(QFileDialog& dialog, const QString& name) {
        auto* list = dialog.findChild<QListView*>("listView");
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole, name);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentIndex(found.front());
    }

    static QString PreviewText(QFileDialog& dialog) {
        return dialog.findChild<QLabel*>("previewText")->text();
    }

    static inline std::unique_ptr<QApplication> application;
    QTemporaryDir folder;
    // The file's name and the bounds asked for, under a picture of that size.
    TFilePreviewer previewer = [](const QString& file, QSize bounds) {
        QImage picture(bounds, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return TFilePreview{picture, QStringLiteral("%1 in %2 x %3")
                                         .arg(QFileInfo(file).fileName())
                                         .arg(bounds.width())
                                         .arg(bounds.height())};
    };
};

TEST_F(QtDialogsTest, OpenListsTheFilterInAnyLetterCaseStartsInItsPlaceAndPreviews) {
    const auto chosen = Open({folder.path(), "b.png"}, [&](QFileDialog& dialog) {
        EXPECT_EQ(Listed(dialog, 4), QStringList({"a.JPG", "b.png", "c.png", "sub"}));
        EXPECT_EQ(dialog.directory().absolutePath(), folder.path());
        EXPECT_EQ(dialog.selectedNameFilter(), "Pictures (*.jpg *.png)");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        EXPECT_EQ(name->text(), "b.png");
        EXPECT_TRUE(QTest::qWaitFor([&] { return PreviewText(dialog) == "b.png in 200 x 200"; }));
        EXPECT_EQ(dialog.findChild<QLabel*>("previewPicture")->pixmap().size(), QSize(200, 200));

        Type(dialog, "a.JPG");
    });
    EXPECT_EQ(chosen, folder.filePath("a.JPG"));
}

TEST_F(QtDialogsTest, OpenPreviewsTheFileHighlightedLastAndSkipsThosePassedOver) {
    QSemaphore firstMayFinish;
    QMutex mutex;
    QStringList made;
    const TFilePreviewer quick = previewer;
    previewer = [&](const QString& file, QSize bounds) {
        {
            const QMutexLocker lock(&mutex);
            made << QFileInfo(file).fileName();
        }
        if (QFileInfo(file).fileName() == "a.JPG") firstMayFinish.acquire();
        return quick(file, bounds);
    };
    Open({folder.path(), ""}, [&](QFileDialog& dialog) {
        Listed(dialog, 4);
        Highlight(dialog, "a.JPG");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QMutexLocker lock(&mutex);
            return made.size() == 1;
        }));
        Highlight(dialog, "b.png");
        Highlight(dialog, "c.png");
        firstMayFinish.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return PreviewText(dialog) == "c.png in 200 x 200"; }));
    });
    EXPECT_EQ(made, QStringList({"a.JPG", "c.png"}));
}

// The filter of the start name is selected; a name without extension gets the default one; an existing file
// is taken without a question.
TEST_F(QtDialogsTest, SaveStartsInItsPlaceAndAddsTheDefaultExtension) {
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {{"new", "new.bmp"}, {"other.png", "other.png"}, {"new.PNG", "new.PNG"}};
    for (const auto& test : cases) {
        const auto chosen = Save({folder.path(), "b.png"}, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath(), folder.path());
            EXPECT_EQ(dialog.selectedNameFilter(), "PNG files (*.png)");
            EXPECT_EQ(dialog.findChild<QLineEdit*>("fileNameEdit")->text(), "b.png");
            Type(dialog, test.typed);
        });
        EXPECT_EQ(chosen.value_or("none").toStdString(), folder.filePath(test.chosen).toStdString())
            << test.typed;
    }
}

// Choosing a file that exists asks whether to replace it, as desktop programs do; No keeps the dialog open.
TEST_F(QtDialogsTest, SaveAsksBeforeReplacingAFile) {
    for (const bool replace : {true, false}) {
        QString asked;
        const auto chosen = Save({folder.path(), "b.png"}, [&](QFileDialog& dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.findChild<QLineEdit*>("fileNameEdit")->setFocus();
            // The question is modal in its turn: it is answered from the event loop it runs.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                asked = box->text();
                QAbstractButton* answer = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  answer->mapTo(box, answer->rect().center()));
            });
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
            EXPECT_EQ(dialog.isVisible(), !replace);
        });
        EXPECT_TRUE(asked.contains("b.png already exists")) << asked.toStdString();
        EXPECT_EQ(chosen, replace ? std::optional<QString>(folder.filePath("b.png")) : std::nullopt);
    }
}

}  // namespace
}  // namespace pixmerge
