#pragma once
// The main window's menus: a menu bar whose entries sit in its middle, and
// drop-down menus on a textured background with a vertical side bar shaded
// from aqua to navy that carries the menu's caption.

#include <QMenu>
#include <QMenuBar>

namespace pixmerge {

class TSideBarMenu : public QMenu {
public:
    TSideBarMenu(const QString& title, const QString& sideBarCaption, QWidget* parent);

    const QString& SideBarCaption() const { return sideBarCaption_; }

    static constexpr int kSideBarWidth = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString sideBarCaption_;
};

// A strip across the window with the menu bar centred in it.
class TCentredMenuBar : public QWidget {
public:
    explicit TCentredMenuBar(QWidget* parent);

    QMenuBar& MenuBar() { return *menuBar_; }
    // Adds a drop-down menu with its side bar caption.
    TSideBarMenu* AddMenu(const QString& title, const QString& sideBarCaption);
    // Keeps the entries centred after the strip or the entries change.
    void CentreEntries();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMenuBar* menuBar_;
};

}  // namespace pixmerge
