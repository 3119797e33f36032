// SPDX-License-Identifier: GPL-3.0-or-later
// Key events into the character events of the window's handlers: which
// character a key press types (KeyPressChar), the handler's say over it, and
// which key releases count for a control.
#include "platform/forms/key_typing.h"

#include "platform/forms/guarded.h"
#include "platform/forms/qt_text.h"

#include <QCoreApplication>

#include <string>
#include <string_view>

namespace tavimo {
namespace {

// Printable text of a key press that is no character for the handler.
bool TypesText(const QKeyEvent* event) {
    const QList<uint> points = event->text().toUcs4();
    return !points.isEmpty() && QChar::isPrint(static_cast<char32_t>(points.front()));
}

int QtKeyFor(char c) {
    switch (c) {
    case '\b':
        return Qt::Key_Backspace;
    case '\r':
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') {
        return byte - 'a' + 'A'; // Qt names letter keys by their capital
    }
    return byte;
}

} // namespace

char KeyPressChar(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        return 0; // menu and window-manager keys
    }
    switch (key) {
    case Qt::Key_Backspace:
        // Ctrl+Backspace types DEL (127), not a backspace.
        return (modifiers & Qt::ControlModifier) ? '\x7f' : '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0; // moves the focus
    default:
        break;
    }
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return static_cast<char>(key - Qt::Key_A + 1);
        }
        return 0;
    }
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1) {
        return 0;
    }
    if (points.front() < 0x20 || points.front() == 0x7F) {
        return 0; // Delete and other keys that produce no character
    }
    // One character; one that Windows-1252 cannot hold becomes "?", as in
    // every text the program converts, so the handler still sees a key.
    const std::string bytes = FromQt(text);
    return bytes.size() == 1 ? bytes[0] : '\0';
}

bool KeyTyping::Press(QWidget* control, QKeyEvent* event) {
    if (reinjecting_) {
        return false;
    }
    pressedKeys_.insert(event->key());
    if (!keyPress) {
        return false;
    }
    const char original = KeyPressChar(event->key(), event->modifiers(), event->text());
    if (original == 0) {
        // Qt's line edit would insert such text past the key-press
        // handler. Alt or Meta with a character key is a menu or desktop
        // key, not typing: the control takes no text from it. A key that
        // types several characters types them one by one.
        if (!TypesText(event)) {
            return false;
        }
        if (!(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier))) {
            TypeEach(control, event->text());
        }
        return true;
    }
    char key = original;
    if (!RunHandler([&] { keyPress(control, key); }) || key == 0) {
        return true; // dropped
    }
    if (key == original) {
        return false;
    }
    // Another character goes in in place of the typed one.
    Type(control, key);
    return true;
}

void KeyTyping::Release(QWidget* control, const QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        return;
    }
    // A release counts only for a key whose press came here. The release of
    // a key that closed a message box (Enter, Escape) reaches the control the
    // focus goes back to; taken for its own, it would run the handler that
    // showed the box again.
    if (pressedKeys_.erase(event->key()) == 0) {
        return;
    }
    if (keyUp) {
        int key = event->key();
        const Qt::KeyboardModifiers shift = event->modifiers();
        RunHandler([&] { keyUp(control, key, shift); });
    }
}

// Text that an input method composed (dead keys, compose sequences) comes
// without key presses: each of its characters goes through the key-press
// handler as if typed.
bool KeyTyping::InputMethod(QWidget* control, const QInputMethodEvent* event) {
    if (!keyPress) {
        return false;
    }
    const QString text = event->commitString();
    if (text.isEmpty() || reinjecting_) {
        return false;
    }
    TypeEach(control, text);
    return true;
}

void KeyTyping::FocusIn(Qt::FocusReason reason) {
    // The Tab press that brought the focus here was this control's press:
    // its release arrives here and counts.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        pressedKeys_.insert(Qt::Key_Tab);
        pressedKeys_.insert(Qt::Key_Backtab);
    }
}

void KeyTyping::FocusOut() {
    // A key held while the focus leaves is released elsewhere, or here after
    // the focus came back for some other reason (a box closed by that key's
    // press): no release of this control.
    pressedKeys_.clear();
}

// Each character of `text` goes through the key-press handler as if typed on
// its own; one outside Windows-1252 comes as "?".
void KeyTyping::TypeEach(QWidget* control, const QString& text) {
    for (const uint point : text.toUcs4()) {
        const std::string bytes =
            FromQt(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
        if (bytes.size() != 1) {
            continue;
        }
        char key = bytes[0];
        if (!RunHandler([&] { keyPress(control, key); }) || key == 0) {
            continue;
        }
        Type(control, key);
    }
}

void KeyTyping::Type(QWidget* control, char key) {
    QKeyEvent typed(QEvent::KeyPress, QtKeyFor(key), Qt::NoModifier,
                    ToQt(std::string_view(&key, 1)));
    reinjecting_ = true;
    QCoreApplication::sendEvent(control, &typed);
    reinjecting_ = false;
}

} // namespace tavimo
