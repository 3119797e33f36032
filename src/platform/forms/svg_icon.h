// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icons drawn from our own vector pictures at whatever size they are asked
// for, so they stay crisp at every scale, without depending on an icon
// plugin being installed.

#include <QIcon>
#include <QString>

namespace tavimo {

// `disabled` is the picture of the disabled state; empty: the normal one.
QIcon SvgIcon(const QString& normal, const QString& disabled = QString());

} // namespace tavimo
