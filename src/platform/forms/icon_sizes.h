// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon that offers only its smaller sizes.
//
// A window's icon goes to an X window manager at every size the icon offers,
// each one drawn before the window is mapped. The small sizes serve the title
// bar and the task bar from the start; the large ones (task switchers) can
// follow once the window is on the screen.

#include <QIcon>

namespace tavimo {

// `icon` drawn exactly as itself, offering only the sizes of at most
// `extent` x `extent` pixels.
QIcon IconUpTo(const QIcon& icon, int extent);

} // namespace tavimo
