/*
 * Turns the views' text styles into fonts whose sizes follow the desktop's font setting. A
 * TextStyle is mapped to a PlatformTextStyle, whose reference size is then scaled by
 * bodyPointSize() / 13. The application font is read afresh on each call, so fonts made earlier
 * keep their old size after it changes.
 */
#include "brindlecot/ui/TextStyle.h"

#include <QGuiApplication>

PlatformTextStyle TextStyles::platformTextStyle(TextStyle style) {
    // With no default label, compilers can warn when a new style lacks a case. The return after
    // the switch covers values outside the enumeration.
    switch (style) {
    case TextStyle::largeTitle:
        return PlatformTextStyle::largeTitle;
    case TextStyle::title:
        return PlatformTextStyle::title1;
    case TextStyle::title2:
        return PlatformTextStyle::title2;
    case TextStyle::title3:
        return PlatformTextStyle::title3;
    case TextStyle::headline:
        return PlatformTextStyle::headline;
    case TextStyle::subheadline:
        return PlatformTextStyle::subheadline;
    case TextStyle::callout:
        return PlatformTextStyle::callout;
    case TextStyle::footnote:
        return PlatformTextStyle::footnote;
    case TextStyle::caption:
        return PlatformTextStyle::caption1;
    case TextStyle::caption2:
        return PlatformTextStyle::caption2;
    case TextStyle::body:
        return PlatformTextStyle::body;
    }
    return PlatformTextStyle::body;
}

qreal TextStyles::bodyPointSize() {
    // pointSizeF() is -1 when the font was set in pixels. A 16-pixel font then gives 16 * 72 / 96
    // = 12 points, and 10 stands in when neither size is set, so the result is above zero, as
    // setPointSizeF requires.
    const QFont desktop = QGuiApplication::font();
    if (desktop.pointSizeF() > 0)
        return desktop.pointSizeF();
    // A pixel-sized desktop font: convert at the usual 96 dots per inch.
    return desktop.pixelSize() > 0 ? desktop.pixelSize() * 72.0 / 96.0 : 10.0;
}

qreal TextStyles::platformPointSize(PlatformTextStyle style) {
    qreal reference = 13;
    switch (style) {
    case PlatformTextStyle::largeTitle:
        reference = 26;
        break;
    case PlatformTextStyle::title1:
        reference = 22;
        break;
    case PlatformTextStyle::title2:
        reference = 17;
        break;
    case PlatformTextStyle::title3:
        reference = 15;
        break;
    case PlatformTextStyle::headline:
        reference = 13;
        break;
    case PlatformTextStyle::subheadline:
        reference = 11;
        break;
    case PlatformTextStyle::body:
        reference = 13;
        break;
    case PlatformTextStyle::callout:
        reference = 12;
        break;
    case PlatformTextStyle::footnote:
        reference = 10;
        break;
    case PlatformTextStyle::caption1:
        reference = 10;
        break;
    case PlatformTextStyle::caption2:
        reference = 10;
        break;
    }
    // With a desktop font of 10 points, title1 gives 10 * 22 / 13, about 16.9, while body and
    // headline stay at 10.
    return bodyPointSize() * reference / 13.0;
}

qreal TextStyles::preferredPointSize(TextStyle style) {
    return platformPointSize(platformTextStyle(style));
}

// Gives the name only; font() does not use it and selects the weight through QFont, so a new
// AppFont value needs a case in both.
QString TextStyles::name(AppFont font) {
    switch (font) {
    case AppFont::geist:
        return QStringLiteral("Geist");
    case AppFont::geistMedium:
        return QStringLiteral("Geist-Medium");
    case AppFont::geistBold:
        return QStringLiteral("Geist-Bold");
    }
    return QStringLiteral("Geist");
}

QFont TextStyles::font(AppFont font, TextStyle style) {
    // The three files share the family "Geist"; the name's suffix is the weight.
    QFont result(QStringLiteral("Geist"));
    switch (font) {
    case AppFont::geist:
        result.setWeight(QFont::Normal);
        break;
    case AppFont::geistMedium:
        result.setWeight(QFont::Medium);
        break;
    case AppFont::geistBold:
        result.setWeight(QFont::Bold);
        break;
    }
    result.setPointSizeF(preferredPointSize(style));
    return result;
}

QFont TextStyles::systemHeadline() {
    // Starting from a copy keeps the desktop's family and other attributes. The headline's
    // reference equals the body's 13, so only the weight sets it apart from body text.
    QFont result = QGuiApplication::font();
    result.setPointSizeF(platformPointSize(PlatformTextStyle::headline));
    result.setWeight(QFont::DemiBold);
    return result;
}
