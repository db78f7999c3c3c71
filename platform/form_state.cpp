#include "platform/form_state.h"

#include "platform/profile_file.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace pixmerge {
namespace {

// What the show command holds; a minimised program counts as a minimised window.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kShowMinNoActive = 6;

// The number in text, or fallback when it holds none.
qint64 ToInt(const QString& text, qint64 fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Left and top of the frame, as move() takes them, with the size that resize() takes: what Save writes
// is what Restore needs to put the window back in the same place.
QRect NormalPlacement(const QWidget& form) {
    const QRect normal = form.isMaximized() || form.isFullScreen() ? form.normalGeometry() : form.geometry();
    return {normal.topLeft() - (form.geometry().topLeft() - form.pos()), normal.size()};
}

// Left, top, right and bottom: right and bottom can pass the ends of int when a window stands near them,
// and so can their differences when read from a file.
std::array<qint64, 4> Edges(const QRect& rect) {
    return {rect.left(), rect.top(), qint64(rect.left()) + rect.width(), qint64(rect.top()) + rect.height()};
}

// What a window's geometry can hold, with room for its frame: every sum of a coordinate and a size then
// fits in an int.
int Coordinate(qint64 value) {
    return int(std::clamp<qint64>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}
int Size(qint64 value) {
    return int(std::clamp<qint64>(value, 0, QWIDGETSIZE_MAX));
}

// The top strip of a window's frame, by which the user moves it, and how much of its width must be on one
// screen for that: enough to take hold of, not a corner.
constexpr int kTitleBarHeight = 30;
constexpr int kGrabWidth = 100;

// Whether a window whose frame has this top-left corner and width has its title bar within reach on some
// screen's available area.
bool TitleBarWithinReach(QPoint topLeft, int width) {
    const QRect titleBar(topLeft, QSize(width, kTitleBarHeight));
    const int needed = std::min(width, kGrabWidth);
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        const QRect visible = titleBar & screen->availableGeometry();
        return visible.height() == kTitleBarHeight && visible.width() >= needed;
    });
}

// Where a window of this size stands centred on the primary screen's available area; one larger than the
// area keeps its top-left corner on it.
QPoint CentredOnPrimaryScreen(QSize size) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centred = available.center() - QRect(QPoint(), size).center();
    return {std::max(centred.x(), available.left()), std::max(centred.y(), available.top())};
}

}  // namespace

TFormState::TFormState(QWidget& form, const QString& file, const QString& section, qint32 color)
    : form_(form), file_(file), section_(section), color_(color) {}

void TFormState::Save() const {
    TProfileFile settings(file_);
    WriteTo(settings);
    settings.Save();
}

void TFormState::WriteTo(TProfileFile& settings) const {
    const int showCmd = form_.isMinimized()   ? kShowMinimized
                        : form_.isMaximized() ? kShowMaximized
                                              : kShowNormal;
    QStringList normalPos;
    for (const qint64 edge : Edges(NormalPlacement(form_)))
        normalPos << QString::number(edge);
    settings.Write(section_, "Flags", "0");  // there are no window placement flags on this platform
    settings.Write(section_, "ShowCmd", QString::number(showCmd));
    settings.Write(section_, "NormalPos", normalPos.join(u','));
    settings.Write(section_, "PixelsPerInch", QString::number(PixelsPerInch()));
    settings.Write(section_, "Color", QString::number(color_));
}

void TFormState::Restore() {
    RestoreFrom(TProfileFile(file_));
}

void TFormState::RestoreFrom(const TProfileFile& settings) {
    // Empty when the key is missing.
    const auto read = [&](const char* key) { return settings.Read(section_, key, ""); };
    const int pixelsPerInch = PixelsPerInch();
    if (ToInt(read("PixelsPerInch"), pixelsPerInch) != pixelsPerInch) return;
    // "Flags" is not read: it holds nothing that applies here.

    const QString normalPos = read("NormalPos");
    if (!normalPos.isEmpty()) {
        const QRect current = NormalPlacement(form_);
        std::array<qint64, 4> edges = Edges(current);
        static const QRegularExpression separator("\\s*,\\s*|\\s+");
        const QStringList numbers = normalPos.trimmed().split(separator);
        for (qsizetype i = 0; i < numbers.size() && i < qsizetype(edges.size()); ++i)
            edges[i] = ToInt(numbers[i], edges[i]);
        auto [left, top, right, bottom] = edges;
        const bool resizable = form_.minimumSize() != form_.maximumSize();
        if (!resizable) {
            right = left + current.width();
            bottom = top + current.height();
        }
        // Wayland does not let a window place itself.
        if (left < right && !QGuiApplication::platformName().startsWith("wayland")) {
            if (resizable) form_.resize(Size(right - left), Size(bottom - top));
            // A place saved with other screens, or at another scale factor, can be out of reach now.
            const QPoint place(Coordinate(left), Coordinate(top));
            form_.move(TitleBarWithinReach(place, form_.width()) ? place
                                                                 : CentredOnPrimaryScreen(form_.size()));
        }
    }

    Qt::WindowStates state = form_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (ToInt(read("ShowCmd"), 0)) {
        case kShowMinimized:
        case kShowMinNoActive: state |= Qt::WindowMinimized; break;
        case kShowMaximized: state |= Qt::WindowMaximized; break;
    }
    form_.setWindowState(state);
}

int TFormState::PixelsPerInch() const {
    return qRound(form_.screen()->logicalDotsPerInch());
}

}  // namespace pixmerge
