/*
 * Styles the main window's menus through one shared QProxyStyle that draws menu backgrounds,
 * separators and entries itself. TSideBarMenu reserves a left contents margin and paints a
 * gradient bar with a rotated caption over it after the base menu paints. TCentredMenuBar holds a
 * non-native QMenuBar as a child at its size hint and moves it to the middle of the strip on each
 * resize or CentreEntries call. StyleMenuWidget gives menus and bar the same style, font and
 * highlight colour.
 */
#include "widgets/side_bar_menu.h"

#include "artwork/artwork.h"
#include "imager/bitmap_image.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/panels.h"

#include <qdrawutil.h>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace pixmerge {
namespace {

QPixmap MenuTexture() {
    // Drawn from the artwork on the first call, then returned from the static on every later one.
    static const QPixmap texture = [] {
        TfcBitmap bitmap;
        artwork::DrawMenuTexture(bitmap);
        return PixmapOf(bitmap);
    }();
    return texture;
}

// Draws the menu entries itself: navy text, the chosen entry sunken in the
// highlight colour with blue text, over the menu's own background.
class TMenuStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenuBar) return;  // the strip behind the bar shows through
        if (element == PE_PanelMenu) {
            // The texture tiles the menu, then a raised one-pixel edge goes round it.
            painter->fillRect(option->rect, QBrush(MenuTexture()));
            qDrawShadePanel(painter, option->rect, option->palette, false, 1);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // Left undrawn so the strip's texture shows beside the entries.
        if (element == CE_MenuBarEmptyArea) return;
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Controls that are not menu entries, or options of another kind, go to the base style.
        if (!item || (element != CE_MenuItem && element != CE_MenuBarItem)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            const int y = item->rect.center().y();
            painter->setPen(item->palette.color(QPalette::Dark));
            // A dark line with a white one below it, 4 pixels in from each end, gives an etched
            // separator.
            painter->drawLine(item->rect.left() + 4, y, item->rect.right() - 4, y);
            painter->setPen(Qt::white);
            painter->drawLine(item->rect.left() + 4, y + 1, item->rect.right() - 4, y + 1);
            return;
        }
        // Either state counts as chosen, so a selected entry and a pressed one look alike.
        const bool chosen = item->state & (State_Selected | State_Sunken);
        if (chosen) {
            painter->fillRect(item->rect.adjusted(1, 1, -1, -1), item->palette.color(QPalette::Highlight));
            // Drawn after the fill so the sunken edge lies over the highlight's outer pixel.
            qDrawShadePanel(painter, item->rect, item->palette, true, 1);
        }
        // Menu entries keep 10 pixels on the left and 8 on the right; bar entries are centred in
        // their whole rectangle.
        const QRect text = element == CE_MenuItem ? item->rect.adjusted(10, 0, -8, 0) : item->rect;
        const int alignment = Qt::TextShowMnemonic | Qt::AlignVCenter |
                              (element == CE_MenuItem ? Qt::AlignLeft : Qt::AlignHCenter);
        painter->setFont(item->font);
        painter->setPen(chosen ? Qt::blue : kNavy);
        // A menu item's text carries its shortcut after a tab; the shortcut sits at the right.
        const QString caption = item->text.section(u'\t', 0, 0);
        // Everything after the first tab; an entry without a tab gives an empty shortcut and none
        // is drawn.
        const QString shortcut = item->text.section(u'\t', 1);
        painter->drawText(text, alignment, caption);
        if (!shortcut.isEmpty()) painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight, shortcut);
    }
};

QStyle* MenuStyle() {
    // Created once and shared by every widget StyleMenuWidget styles.
    static TMenuStyle* const style = new TMenuStyle;
    return style;
}

void StyleMenuWidget(QWidget* widget) {
    widget->setStyle(MenuStyle());
    widget->setFont(PixelFont(TTypeface::Sans, 13, true));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Highlight, QColor(200, 220, 255));
    widget->setPalette(palette);
}

}  // namespace

TSideBarMenu::TSideBarMenu(const QString& title, const QString& sideBarCaption, QWidget* parent)
    : QMenu(title, parent), sideBarCaption_(sideBarCaption) {
    StyleMenuWidget(this);
    // The left margin keeps the entries clear of the side bar painted over that strip.
    setContentsMargins(kSideBarWidth, 0, 0, 0);
    setToolTipsVisible(true);  // the entries' hints
}

void TSideBarMenu::paintEvent(QPaintEvent* event) {
    // The bar is painted after the base menu so it lies over the menu's own background.
    QMenu::paintEvent(event);
    QPainter painter(this);
    const QRect bar(1, 1, kSideBarWidth, height() - 2);
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    shade.setColorAt(0, kAqua);
    shade.setColorAt(1, kNavy);
    painter.fillRect(bar, shade);
    // The caption reads from the bottom up, starting at the bar's foot.
    painter.setFont(QFont("DejaVu Sans", 10));
    painter.setPen(Qt::white);
    // After rotating -90 degrees about the bar's foot, x runs up the bar and y across it, so the
    // rectangle spans the bar's height less 4 pixels at each end.
    painter.translate(bar.left(), bar.bottom());
    painter.rotate(-90);
    painter.drawText(QRect(4, 0, bar.height() - 8, bar.width()), Qt::AlignLeft | Qt::AlignVCenter,
                     sideBarCaption_);
}

TCentredMenuBar::TCentredMenuBar(QWidget* parent) : QWidget(parent), menuBar_(new QMenuBar(this)) {
    // Non-native so the bar stays in this strip, where it can be placed, instead of being handed
    // to the platform.
    menuBar_->setNativeMenuBar(false);
    StyleMenuWidget(menuBar_);
    SetTexture(this, MenuTexture());
    // The strip is exactly as tall as the bar; CentreEntries refreshes this when the entries
    // change.
    setFixedHeight(menuBar_->sizeHint().height());
}

TSideBarMenu* TCentredMenuBar::AddMenu(const QString& title, const QString& sideBarCaption) {
    auto* menu = new TSideBarMenu(title, sideBarCaption, menuBar_);
    menuBar_->addMenu(menu);
    return menu;
}

void TCentredMenuBar::CentreEntries() {
    const QSize size = menuBar_->sizeHint();
    setFixedHeight(size.height());
    // Example: a 300-pixel bar in an 800-pixel strip starts at x = 250; a bar wider than the strip
    // overhangs both sides alike.
    menuBar_->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
}

void TCentredMenuBar::resizeEvent(QResizeEvent*) {
    // Every resize recomputes the centred position.
    CentreEntries();
}

}  // namespace pixmerge
