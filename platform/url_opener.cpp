/*
 * Opens an address through Qt only once xdg-mime names a default handler for its scheme.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace pixmerge {

bool OpenUrl(const QUrl& url, TCommandRunner& runner) {
    const QString handler =
        runner.Run("xdg-mime", {"query", "default", "x-scheme-handler/" + url.scheme()}).trimmed();
    return !handler.isEmpty() && QDesktopServices::openUrl(url);
}

}  // namespace pixmerge
