// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/form_events.h"

#include "platform/forms/focus_mark.h"
#include "platform/forms/guarded.h"
#include "platform/forms/qt_text.h"
#include "platform/forms/svg_icon.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSvgRenderer>

#include <set>
#include <stdexcept>
#include <utility>

namespace tavimo {
namespace {

constexpr const char* kItemIndex = "tavimoItemIndex";

template <class Map>
const typename Map::mapped_type& Lookup(const Map& map, const QVariant& name, const QObject* owner,
                                        const char* event) {
    const std::string key = name.toString().toStdString();
    auto it = map.find(key);
    if (it == map.end() || !it->second) {
        throw std::logic_error("no handler '" + key + "' for " + event + " of " +
                               owner->objectName().toStdString());
    }
    return it->second;
}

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

// The key press, key release and click events of one control.
class ControlEvents : public QObject {
public:
    static constexpr const char* kName = "tavimoControlEvents";

    explicit ControlEvents(QWidget* control) : QObject(control), control_(control) {
        setObjectName(QString::fromLatin1(kName));
        control->installEventFilter(this);
    }

    KeyPressEvent keyPress;
    KeyEvent keyUp;
    NotifyEvent click;
    bool wheelNeedsFocus = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!reinjecting_) {
                pressedKeys_.insert(static_cast<QKeyEvent*>(event)->key());
            }
            return keyPress && !reinjecting_ && OnKeyPress(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            // The Tab press that brought the focus here was this control's
            // press: its release arrives here and counts.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                pressedKeys_.insert(Qt::Key_Tab);
                pressedKeys_.insert(Qt::Key_Backtab);
            }
            return false;
        }
        case QEvent::FocusOut:
            // A key held while the focus leaves is released elsewhere, or
            // here after the focus came back for some other reason (a box
            // closed by that key's press): no release of this control.
            pressedKeys_.clear();
            return false;
        case QEvent::Wheel:
            // The wheel turns the control that has the focus, never one it
            // merely passes over: a list under the mouse changes no pick.
            return wheelNeedsFocus && !control_->hasFocus();
        case QEvent::InputMethod:
            return keyPress && OnInputMethod(static_cast<QInputMethodEvent*>(event));
        case QEvent::KeyRelease: {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (keyEvent->isAutoRepeat()) {
                return false;
            }
            // A release counts only for a key whose press came here. The
            // release of a key that closed a message box (Enter, Escape)
            // reaches the control the focus goes back to; taken for its own,
            // it would run the handler that showed the box again.
            if (pressedKeys_.erase(keyEvent->key()) == 0) {
                return false;
            }
            if (keyUp) {
                int key = keyEvent->key();
                const Qt::KeyboardModifiers shift = keyEvent->modifiers();
                RunHandler([&] { keyUp(control_, key, shift); });
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            pressed_ = left;
            // A label takes no mouse press of its own: take it here so that
            // the release comes back to this control.
            return click && qobject_cast<QLabel*>(control_) != nullptr && left;
        }
        case QEvent::MouseButtonDblClick:
            // The second press of a double click: its release is no click.
            pressed_ = false;
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool pressed = std::exchange(pressed_, false);
            if (click && pressed && mouse->button() == Qt::LeftButton &&
                control_->rect().contains(mouse->position().toPoint())) {
                RunHandler([this] { click(control_); });
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // True when the key press is consumed here.
    bool OnKeyPress(QKeyEvent* event) {
        const char original = KeyPressChar(event->key(), event->modifiers(), event->text());
        if (original == 0) {
            // Qt's line edit would insert such text past the key-press
            // handler. Alt or Meta with a character key is a menu or desktop
            // key, not typing: the control takes no text from it. A key that
            // types several characters types them one by one.
            if (!TypesText(event)) {
                return false;
            }
            if (!(event->modifiers() &
                  (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier))) {
                TypeEach(event->text());
            }
            return true;
        }
        char key = original;
        if (!RunHandler([&] { keyPress(control_, key); }) || key == 0) {
            return true; // dropped
        }
        if (key == original) {
            return false;
        }
        // Another character goes in in place of the typed one.
        QKeyEvent replacement(QEvent::KeyPress, QtKeyFor(key), Qt::NoModifier,
                              ToQt(std::string_view(&key, 1)));
        reinjecting_ = true;
        QCoreApplication::sendEvent(control_, &replacement);
        reinjecting_ = false;
        return true;
    }

    // Text that an input method composed (dead keys, compose sequences) comes
    // without key presses: each of its characters goes through the key-press
    // handler as if typed. True when the event is consumed here.
    bool OnInputMethod(QInputMethodEvent* event) {
        const QString text = event->commitString();
        if (text.isEmpty() || reinjecting_) {
            return false;
        }
        TypeEach(text);
        return true;
    }

    // Each character of `text` goes through the key-press handler as if typed
    // on its own; one outside Windows-1252 comes as "?".
    void TypeEach(const QString& text) {
        for (const uint point : text.toUcs4()) {
            const std::string bytes =
                FromQt(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
            if (bytes.size() != 1) {
                continue;
            }
            char key = bytes[0];
            if (!RunHandler([&] { keyPress(control_, key); }) || key == 0) {
                continue;
            }
            QKeyEvent typed(QEvent::KeyPress, QtKeyFor(key), Qt::NoModifier,
                            ToQt(std::string_view(&key, 1)));
            reinjecting_ = true;
            QCoreApplication::sendEvent(control_, &typed);
            reinjecting_ = false;
        }
    }

    QWidget* control_;
    std::set<int> pressedKeys_; // pressed here and not released yet
    bool reinjecting_ = false;
    bool pressed_ = false; // a left press here whose release may be a click
};

ControlEvents& EventsOf(QWidget* control) {
    // No meta-object of its own: found by its name among the control's children.
    if (auto* existing = control->findChild<QObject*>(QString::fromLatin1(ControlEvents::kName),
                                                      Qt::FindDirectChildrenOnly)) {
        return *static_cast<ControlEvents*>(existing);
    }
    return *new ControlEvents(control);
}

void ShowPicture(QLabel* label, const QString& path) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        throw std::runtime_error("cannot read picture " + path.toStdString());
    }
    // Drawn at the control's size in device pixels, so it stays crisp.
    const qreal ratio = label->devicePixelRatioF();
    QPixmap pixmap(label->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(label->size())));
    painter.end();
    label->setPixmap(pixmap);
}

void PrepareCombo(QComboBox* combo) {
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = combo->lineEdit()) {
        combo->setCompleter(nullptr); // the text is what the user typed, nothing added
        edit->setMaxLength(static_cast<int>(ShortString::Capacity));
        // Qt picks the item whose text the user typed when editing ends; the
        // program knows a pick only when the user makes one.
        QObject::disconnect(edit, SIGNAL(editingFinished()), combo, nullptr);
        // The design-time text is just text: no item is picked.
        const QString text = combo->currentText();
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        edit->setText(text);
    }
    combo->setProperty(kItemIndex, combo->currentIndex());
}

void BindChange(QComboBox* combo, const NotifyEvent& handler) {
    EventsOf(combo).wheelNeedsFocus = true;
    QObject::connect(combo, &QComboBox::activated, combo, [combo, handler](int index) {
        combo->setProperty(kItemIndex, index);
        RunHandler([&] { handler(combo); });
    });
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, combo, [combo, handler](const QString&) {
            combo->setProperty(kItemIndex, -1);
            RunHandler([&] { handler(combo); });
        });
    }
}

void BindControl(QWidget* control, const EventTable& handlers) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QVariant picture = label->property("picture");
        if (picture.isValid()) {
            ShowPicture(label, picture.toString());
        }
        if (label->property("AutoSize").toBool()) {
            label->adjustSize();
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        PrepareCombo(combo);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (QVariant picture = button->property("picture"); picture.isValid()) {
            button->setIcon(
                SvgIcon(picture.toString(), button->property("pictureDisabled").toString()));
        }
    }
    if (QVariant name = control->property("OnClick"); name.isValid()) {
        const NotifyEvent& handler = Lookup(handlers.notify, name, control, "OnClick");
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [button, handler] { RunHandler([&] { handler(button); }); });
        } else {
            EventsOf(control).click = handler;
        }
    }
    if (QVariant name = control->property("OnKeyPress"); name.isValid()) {
        EventsOf(control).keyPress = Lookup(handlers.keyPress, name, control, "OnKeyPress");
    }
    if (QVariant name = control->property("OnKeyUp"); name.isValid()) {
        EventsOf(control).keyUp = Lookup(handlers.keyUp, name, control, "OnKeyUp");
    }
    if (QVariant name = control->property("OnChange"); name.isValid()) {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (combo == nullptr) {
            throw std::logic_error("OnChange is bound for combo boxes only");
        }
        BindChange(combo, Lookup(handlers.notify, name, control, "OnChange"));
    }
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

void BindEvents(Form& form, const EventTable& handlers) {
    if (QVariant icon = form.property("icon"); icon.isValid()) {
        form.setWindowIcon(SvgIcon(icon.toString()));
    }
    if (form.property("BorderStyle").toString() == QLatin1String("Dialog")) {
        // A dialog border: fixed size, a close box, no minimise or maximise box.
        form.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    if (QVariant color = form.property("focusMarkColor"); color.isValid()) {
        ShowFocusMark(form, color.value<QColor>());
    }
    if (QVariant name = form.property("OnActivate"); name.isValid()) {
        form.OnActivate = Lookup(handlers.notify, name, &form, "OnActivate");
    }
    if (QVariant name = form.property("OnCloseQuery"); name.isValid()) {
        form.OnCloseQuery = Lookup(handlers.closeQuery, name, &form, "OnCloseQuery");
    }
    if (QVariant name = form.property("OnHelp"); name.isValid()) {
        const NotifyEvent& handler = Lookup(handlers.notify, name, &form, "OnHelp");
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &form);
        QObject::connect(help, &QShortcut::activated, &form,
                         [&form, handler] { RunHandler([&] { handler(&form); }); });
    }
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->metaObject() == &QFrame::staticMetaObject) {
            // A bevel is only a drawing: it lies under the other controls and
            // leaves every click to the controls it frames.
            control->setAttribute(Qt::WA_TransparentForMouseEvents);
            control->lower();
        }
        if (control->property("OnClick").isValid() || control->property("OnKeyPress").isValid() ||
            control->property("OnKeyUp").isValid() || control->property("OnChange").isValid() ||
            qobject_cast<QLabel*>(control) != nullptr ||
            qobject_cast<QComboBox*>(control) != nullptr) {
            BindControl(control, handlers);
        }
    }
}

void SetCaption(QLabel* label, std::string_view text) {
    label->setText(ToQt(text));
    if (label->property("AutoSize").toBool()) {
        label->adjustSize();
    }
}

void SetText(QLineEdit* edit, std::string_view text) {
    edit->setText(ToQt(text));
}

std::string GetText(const QLineEdit* edit) {
    return FromQt(edit->text());
}

void SetComboText(QComboBox* combo, std::string_view text) {
    const QSignalBlocker blocker(combo);
    combo->setEditText(ToQt(ShortString(text).view()));
}

std::string GetComboText(const QComboBox* combo) {
    return FromQt(combo->currentText());
}

void ReplaceItem(QComboBox* combo, int index, std::string_view text) {
    const QSignalBlocker blocker(combo);
    const QString shown = combo->currentText();
    const int picked = combo->currentIndex();
    if (index >= 0 && index < combo->count()) {
        // The item's text changes where it stands: the same result as taking
        // it out and putting it back, without the list's rows being removed
        // and inserted (which the start-up pays for on every item).
        combo->setItemText(index, ToQt(text));
    } else {
        combo->removeItem(index);
        combo->insertItem(index, ToQt(text));
    }
    combo->setCurrentIndex(picked);
    if (combo->isEditable()) {
        combo->setEditText(shown);
    }
}

int ItemIndex(const QComboBox* combo) {
    const QVariant index = combo->property(kItemIndex);
    return index.isValid() ? index.toInt() : combo->currentIndex();
}

} // namespace tavimo
