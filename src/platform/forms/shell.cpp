// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tavimo {

void OpenWebPage(std::string_view address) {
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
    // Only web addresses go to the handler: never a local file or a command.
    if (url.isValid() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
        QDesktopServices::openUrl(url);
    }
}

} // namespace tavimo
