#pragma once
// Windows without a display: Qt's offscreen platform, unless the environment names another.
// Called before the application object is made.

#include <QByteArray>
#include <QtGlobal>

namespace pixmerge::test {

inline void PreferOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace pixmerge::test
