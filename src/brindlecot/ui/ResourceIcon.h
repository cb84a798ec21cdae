#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

/// A named icon of the resource bundle, stretched to whatever size the caller gives the widget
/// (it has no size of its own). A template icon takes the tint, or the widget's foreground
/// colour when none is set; otherwise it keeps its own colours. A missing or unreadable file
/// shows the fallback symbol instead.
class ResourceIcon : public QWidget {
    Q_OBJECT

public:
    ResourceIcon(QString name, bool isTemplate, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    bool isTemplate() const { return m_template; }

    void setName(const QString& name);
    /// Colour of a template icon; nothing means the widget's foreground colour.
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    bool m_template;
    std::optional<QColor> m_tint;
};
