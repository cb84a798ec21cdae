#pragma once

#include <QColor>
#include <QImage>
#include <QLine>

#include <algorithm>
#include <cmath>

/// The contrast ratio of two opaque sRGB colours, by their relative luminance (WCAG 2): from
/// 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The strongest contrast with `surface` of the pixels from `line`'s start to its end (a
/// horizontal or vertical run of pixels), as an eye crossing that edge sees it.
inline double strongestContrastAlong(const QImage& image, const QLine& line,
                                     const QColor& surface) {
    double strongest = 1;
    const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
    for (int i = 0; i <= steps; ++i) {
        const int x = line.x1() + (steps == 0 ? 0 : line.dx() * i / steps);
        const int y = line.y1() + (steps == 0 ? 0 : line.dy() * i / steps);
        strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), surface));
    }
    return strongest;
}
