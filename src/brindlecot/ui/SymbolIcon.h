#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

/// A system symbol, drawn with its bundled stand-in in the tint (or the foreground colour),
/// stretched to the widget's size.
class SymbolIcon : public QWidget {
    Q_OBJECT

public:
    explicit SymbolIcon(QString symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setTint(std::optional<QColor> tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_tint;
};
