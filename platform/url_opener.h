#pragma once
// Opens a web address or a mail address with the desktop's handler for its
// scheme. Qt alone reports success whenever it could start a launcher, even
// when nothing will open, so the desktop is first asked whether it has a
// handler at all.

#include "platform/command_runner.h"

#include <QUrl>

namespace pixmerge {

// False when the desktop has no handler for the scheme or the handler could not be started.
bool OpenUrl(const QUrl& url, TCommandRunner& runner = ProcessRunner());

}  // namespace pixmerge
