/*
 * Supplies the fixed colours of the light and dark appearance and assembles them into the palette
 * that the window's controls are drawn with. The colour functions hold no state: the caller passes
 * the appearance in, and a function without that argument gives one colour for both. palette()
 * builds on several of them, and isDarkPalette() reads the appearance back from the result, so
 * drawing code that has only a palette can still choose the matching colours.
 */
#include "brindlecot/ui/Theme.h"

namespace {

QColor rgb255(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}

} // namespace

QColor Theme::surface(bool dark) {
    return dark ? rgb255(32, 40, 48) : QColor(Qt::white);
}

QColor Theme::headerBackground(bool dark) {
    return dark ? rgb255(21, 27, 35) : rgb255(247, 248, 250);
}

QColor Theme::cardSurface(bool dark) {
    return dark ? QColor::fromRgbF(0.12f, 0.12f, 0.135f) : QColor(Qt::white);
}

QColor Theme::green() {
    return QColor::fromRgbF(0.102f, 0.498f, 0.216f);
}

QColor Theme::red() {
    return QColor::fromRgbF(0.812f, 0.133f, 0.18f);
}

QColor Theme::purple() {
    return QColor::fromRgbF(0.51f, 0.314f, 0.875f);
}

QColor Theme::grey() {
    return QColor::fromRgbF(0.396f, 0.427f, 0.463f);
}

QColor Theme::amber(bool dark) {
    return dark ? rgb255(210, 153, 34) : rgb255(154, 103, 0);
}

QColor Theme::brandGreen() {
    return rgb255(0, 137, 93);
}

QColor Theme::orange() {
    return rgb255(255, 149, 0);
}

// The labels are white or black with partial opacity, so they blend with whatever lies below. Over
// the dark surface (32, 40, 48), white at 0.85 comes out near (222, 223, 224).
QColor Theme::primaryLabel(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor Theme::secondaryLabel(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

QColor Theme::tertiaryLabel(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.25f) : QColor::fromRgbF(0, 0, 0, 0.26f);
}

QColor Theme::separator(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.1f) : QColor::fromRgbF(0, 0, 0, 0.1f);
}

QColor Theme::controlBorder(bool dark) {
    return dark ? rgb255(118, 122, 128) : rgb255(134, 134, 139);
}

QColor Theme::accent(bool dark) {
    return dark ? rgb255(10, 132, 255) : rgb255(0, 122, 255);
}

// Only the window role counts. The dark surface (32, 40, 48) has lightness (48 + 32) / 2 / 255,
// about 0.16, and white has 1, so both results of palette() are recognised. A new surface colour
// must stay on its own side of 0.5.
bool Theme::isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QPalette Theme::palette(bool dark) {
    QPalette palette;
    const QColor text = dark ? rgb255(235, 235, 237) : rgb255(29, 29, 31);
    const QColor disabledText = dark ? rgb255(120, 124, 130) : rgb255(160, 160, 165);
    const QColor base = cardSurface(dark);
    const QColor button = dark ? rgb255(58, 64, 72) : rgb255(246, 246, 248);
    const QColor highlight = accent(dark);

    // Setting a role without a group writes it for the active, inactive and disabled groups alike.
    palette.setColor(QPalette::Window, surface(dark));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, headerBackground(dark));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondaryLabel(dark));
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::ToolTipBase, dark ? rgb255(44, 48, 54) : rgb255(255, 255, 240));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, dark ? rgb255(80, 86, 94) : Qt::white);
    palette.setColor(QPalette::Midlight, dark ? rgb255(66, 72, 80) : rgb255(228, 228, 232));
    palette.setColor(QPalette::Mid, dark ? rgb255(44, 50, 58) : rgb255(190, 190, 196));
    palette.setColor(QPalette::Dark, dark ? rgb255(20, 24, 30) : rgb255(150, 150, 156));
    palette.setColor(QPalette::Shadow, Qt::black);
    // This has to follow the calls above, since each of them also writes the disabled group and
    // would replace the muted text colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    // Disabled text is drawn flat, without the etched highlight some styles add.
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    return palette;
}
