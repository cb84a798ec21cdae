#pragma once

#include <QColor>
#include <QPalette>

/// Every colour the menu draws with, and the rule between light and dark drawing.
class Theme {
public:
    /// Dark when the stored switch is on or the desktop's colour scheme is dark.
    static bool isDark(bool darkModeSwitch, bool systemIsDark) {
        return darkModeSwitch || systemIsDark;
    }

    static QColor surface(bool dark);
    static QColor headerBackground(bool dark);
    static QColor cardSurface(bool dark);

    static QColor green();
    static QColor red();
    static QColor purple();
    static QColor grey();
    static QColor amber(bool dark);
    static QColor brandGreen();
    /// The desktop's orange, as the warning text uses it.
    static QColor orange();

    /// Hierarchical label colours: primary, secondary and tertiary.
    static QColor primaryLabel(bool dark);
    static QColor secondaryLabel(bool dark);
    static QColor tertiaryLabel(bool dark);
    /// The separator colour (full opacity; callers apply their own).
    static QColor separator(bool dark);
    /// The edge of a control (text field, checkbox, button): at least 3:1 against every
    /// surface of its appearance, so that a control never melts into what it sits on.
    static QColor controlBorder(bool dark);
    /// The accent: keyboard focus, default buttons, checked boxes and selections. At least 3:1
    /// against every surface of its appearance.
    static QColor accent(bool dark);
    /// Whether `palette` is one of the dark appearance (every control inside the window is
    /// drawn with the window's palette).
    static bool isDarkPalette(const QPalette& palette);

    /// The palette the whole window is drawn with, so that the desktop's own controls (text,
    /// buttons, menus, scroll bars) follow the appearance too.
    static QPalette palette(bool dark);
};
