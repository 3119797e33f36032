// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/svg_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>
#include <utility>

namespace tavimo {
namespace {

class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString normal, QString disabled)
        : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State /*state*/) override {
        Renderer(mode == QIcon::Disabled && !disabled_.isEmpty()).render(painter, QRectF(rect));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {QSize(16, 16), QSize(24, 24),   QSize(32, 32),  QSize(48, 48),
                QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }

    QIconEngine* clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("tavimo-svg"); }

private:
    SvgIconEngine(const SvgIconEngine&) = default;

    // Each picture is read once and drawn at every size asked for (a window
    // manager asks for the window icon at several sizes); copies of the icon
    // share what was read.
    QSvgRenderer& Renderer(bool disabled) {
        std::shared_ptr<QSvgRenderer>& renderer = disabled ? disabledRenderer_ : normalRenderer_;
        if (!renderer) {
            renderer = std::make_shared<QSvgRenderer>(disabled ? disabled_ : normal_);
        }
        return *renderer;
    }

    QString normal_;
    QString disabled_;
    std::shared_ptr<QSvgRenderer> normalRenderer_;
    std::shared_ptr<QSvgRenderer> disabledRenderer_;
};

} // namespace

QIcon SvgIcon(const QString& normal, const QString& disabled) {
    return QIcon(new SvgIconEngine(normal, disabled));
}

} // namespace tavimo
