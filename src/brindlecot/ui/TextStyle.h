#pragma once

#include <QFont>
#include <QString>

/// The text styles the views size their fonts by.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};

/// The desktop's styles behind them; the desktop itself only knows its body font size.
enum class PlatformTextStyle {
    largeTitle,
    title1,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption1,
    caption2
};

/// The one custom family and its weights.
enum class AppFont { geist, geistMedium, geistBold };

/// Point sizes of text styles, relative to the desktop's body font.
class TextStyles {
public:
    static PlatformTextStyle platformTextStyle(TextStyle style);
    /// The desktop body font size scaled as the original platform scales its styles from its
    /// body size of 13: headline 13, callout 12, subheadline 11, footnote, caption 1 and 2 10,
    /// title 3 15, title 2 17, title 1 22, large title 26.
    static qreal platformPointSize(PlatformTextStyle style);
    /// The size every custom font of the views is made with.
    static qreal preferredPointSize(TextStyle style);

    /// The desktop's body font size in points (the application font).
    static qreal bodyPointSize();

    /// "Geist", "Geist-Medium" or "Geist-Bold" at preferredPointSize(style).
    static QFont font(AppFont font, TextStyle style);
    /// The desktop's own font at the headline style (semibold), for the cards' titles.
    static QFont systemHeadline();

    /// The font's name as the views name it ("Geist", "Geist-Medium", "Geist-Bold").
    static QString name(AppFont font);
};
