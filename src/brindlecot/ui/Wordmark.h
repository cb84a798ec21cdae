#pragma once

#include <QAbstractButton>

/// The header's product name as a chrome-less button: "Brind" in the foreground colour and
/// "lecot" in the brand green, both "Geist" at the title-2 size.
class Wordmark : public QAbstractButton {
    Q_OBJECT

public:
    explicit Wordmark(QWidget* parent = nullptr);

    static QString firstHalf() { return QStringLiteral("Brind"); }
    static QString secondHalf() { return QStringLiteral("lecot"); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
