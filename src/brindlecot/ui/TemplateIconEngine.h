#pragma once

#include <QColor>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

/// A bundled template icon in one colour, drawn at whatever size is asked for when it is
/// asked for. `sizes` are the sizes it reports as available (those a tray host is offered);
/// every mode and state looks the same.
class TemplateIconEngine : public QIconEngine {
public:
    TemplateIconEngine(QString name, QColor tint, QList<QSize> sizes);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString m_name;
    QColor m_tint;
    QList<QSize> m_sizes;
};
