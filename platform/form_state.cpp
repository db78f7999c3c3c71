#include "platform/form_state.h"

#include "platform/profile_file.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <array>

namespace pixmerge {
namespace {

// What the show command holds; a minimised program counts as a minimised window.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kShowMinNoActive = 6;

// The number in text, or fallback when it holds none.
int ToInt(const QString& text, int fallback) {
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

}  // namespace

TFormState::TFormState(QWidget& form, const QString& file, const QString& section, qint32 color)
    : form_(form), file_(file), section_(section), color_(color) {}

void TFormState::Save() const {
    const int showCmd = form_.isMinimized()   ? kShowMinimized
                        : form_.isMaximized() ? kShowMaximized
                                              : kShowNormal;
    const QRect normal = NormalPlacement(form_);
    const QString normalPos =
        QString::asprintf("%d,%d,%d,%d", normal.left(), normal.top(), normal.left() + normal.width(),
                          normal.top() + normal.height());
    // There are no window placement flags on this platform.
    WriteProfileStrings(file_, section_,
                        {{"Flags", "0"},
                         {"ShowCmd", QString::number(showCmd)},
                         {"NormalPos", normalPos},
                         {"PixelsPerInch", QString::number(PixelsPerInch())},
                         {"Color", QString::number(color_)}});
}

void TFormState::Restore() {
    const int pixelsPerInch = PixelsPerInch();
    if (ToInt(Read("PixelsPerInch"), pixelsPerInch) != pixelsPerInch) return;
    // "Flags" is not read: it holds nothing that applies here.

    const QString normalPos = Read("NormalPos");
    if (!normalPos.isEmpty()) {
        const QRect current = NormalPlacement(form_);
        std::array<int, 4> edges = {current.left(), current.top(), current.left() + current.width(),
                                    current.top() + current.height()};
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
            form_.move(left, top);
            if (resizable) form_.resize(right - left, bottom - top);
        }
    }

    Qt::WindowStates state = form_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (ToInt(Read("ShowCmd"), 0)) {
        case kShowMinimized:
        case kShowMinNoActive: state |= Qt::WindowMinimized; break;
        case kShowMaximized: state |= Qt::WindowMaximized; break;
    }
    form_.setWindowState(state);
}

// Empty when the key is missing.
QString TFormState::Read(const QString& key) const {
    return ReadProfileString(file_, section_, key, "");
}

int TFormState::PixelsPerInch() const {
    return qRound(form_.screen()->logicalDotsPerInch());
}

}  // namespace pixmerge
