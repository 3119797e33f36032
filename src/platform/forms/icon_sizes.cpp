// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/icon_sizes.h"

#include <QIconEngine>
#include <QPainter>

namespace tavimo {
namespace {

class IconUpToEngine : public QIconEngine {
public:
    IconUpToEngine(QIcon icon, int extent) : icon_(std::move(icon)), extent_(extent) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    // At a ratio of 1 the icon is drawn at exactly the size asked for, as the
    // icon's own engine draws it when asked directly.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon_.pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        for (const QSize& size : icon_.availableSizes(mode, state)) {
            if (size.width() <= extent_ && size.height() <= extent_) {
                sizes.append(size);
            }
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new IconUpToEngine(icon_, extent_); }
    QString key() const override { return QStringLiteral("tavimo-up-to"); }

private:
    QIcon icon_;
    int extent_;
};

} // namespace

QIcon IconUpTo(const QIcon& icon, int extent) {
    return QIcon(new IconUpToEngine(icon, extent));
}

} // namespace tavimo
