#pragma once

#include <QPainterPath>
#include <QStringView>

#include <optional>

/// Reads the path data of an SVG `d` attribute into a painter path, by the whole SVG path
/// grammar: every command in both cases, implicit repeats, compact numbers such as `.5.5` or
/// `1-2`, exponents, and arc flags written without separators. Arcs become cubic Béziers.
class SvgPathData {
public:
    /// The path that `d` describes; empty data gives an empty path. Gives nothing when the
    /// data breaks the grammar anywhere (no leading moveto, an unknown command, a bad or
    /// missing number, a flag other than 0 or 1, a stray comma) or a number overflows.
    static std::optional<QPainterPath> parse(QStringView d);
};
