#pragma once
// TAboutBox: the program's about box. It opens by growing out from its
// centre, and shows the program's name, maker, version and what it does.

#include <QDialog>

class QLabel;
class QPropertyAnimation;

namespace pixmerge {

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    const QString& Version() const { return version_; }
    void SetVersion(const QString& version);

    // Shows the box modally.
    void Execute();

    // The opening animation of the last showing.
    const QPropertyAnimation* Opening() const { return opening_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString version_;
    QLabel* versionLabel_ = nullptr;
    QPropertyAnimation* opening_ = nullptr;
};

}  // namespace pixmerge
