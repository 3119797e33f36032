// SPDX-License-Identifier: GPL-3.0-or-later
// Prepares the controls of a form built from its window description and binds
// the events the description names to the form's handlers.
#include "platform/forms/form_events.h"

#include "platform/forms/combo_item_index.h"
#include "platform/forms/control_events.h"
#include "platform/forms/focus_mark.h"
#include "platform/forms/guarded.h"
#include "platform/forms/svg_icon.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSvgRenderer>

#include <stdexcept>
#include <string>

namespace tavimo {
namespace {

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
    combo->setProperty(kItemIndexProperty, combo->currentIndex());
}

void BindChange(QComboBox* combo, const NotifyEvent& handler) {
    EventsOf(combo).wheelNeedsFocus = true;
    QObject::connect(combo, &QComboBox::activated, combo, [combo, handler](int index) {
        combo->setProperty(kItemIndexProperty, index);
        RunHandler([&] { handler(combo); });
    });
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, combo, [combo, handler](const QString&) {
            combo->setProperty(kItemIndexProperty, -1);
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
        EventsOf(control).keys.keyPress = Lookup(handlers.keyPress, name, control, "OnKeyPress");
    }
    if (QVariant name = control->property("OnKeyUp"); name.isValid()) {
        EventsOf(control).keys.keyUp = Lookup(handlers.keyUp, name, control, "OnKeyUp");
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

} // namespace tavimo
