#pragma once

#include <QWidget>

/// Plain text wrapped at word boundaries and centred, cut after `maxLines` lines (the last
/// one ends in an ellipsis); 0 means no limit. The text is never read as markup.
class WrappingLabel : public QWidget {
    Q_OBJECT

public:
    explicit WrappingLabel(QString text, int maxLines = 0, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    /// The lines drawn at `width`.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_maxLines;
};
