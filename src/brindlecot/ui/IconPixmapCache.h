#pragma once

#include "brindlecot/ui/ResourceBundle.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QSvgRenderer;

/// The bundle's SVG icons, drawn by QtSvg into pixmaps that are kept per name, size, colour
/// and device pixel ratio, so that repainting a list draws each icon once. Each file is read
/// on first use and kept, parsed, for the cache's life; a missing or unreadable one is not
/// read again.
class IconPixmapCache {
public:
    explicit IconPixmapCache(ResourceBundle bundle);
    ~IconPixmapCache();

    /// The cache over the process's bundle (AppResources::bundle()), for the main thread.
    static IconPixmapCache& shared();

    /// True when the bundle has icon `name` and QtSvg reads it.
    bool hasIcon(const QString& name);

    /// Icon `name` stretched to `pixels` device pixels, carrying `devicePixelRatio` so that it
    /// draws at pixels / ratio: only its shape, filled with `tint`, when a tint is given (a
    /// template icon), else in its own colours. A null pixmap when the bundle has no such
    /// icon, QtSvg cannot read it, or `pixels` is empty.
    QPixmap pixmap(const QString& name, const QSize& pixels, const std::optional<QColor>& tint,
                   qreal devicePixelRatio);

private:
    struct Key {
        QString name;
        QSize pixels;
        std::optional<quint64> tint; // QColor::rgba64(); none for an icon in its own colours
        qreal devicePixelRatio = 1;

        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept {
            return qHashMulti(seed, key.name, key.pixels.width(), key.pixels.height(),
                              key.tint.has_value(), key.tint.value_or(0), key.devicePixelRatio);
        }
    };

    QSvgRenderer* renderer(const QString& name);

    ResourceBundle m_bundle;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
    QHash<Key, QPixmap> m_pixmaps;
};
