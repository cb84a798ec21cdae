#include "brindlecot/ui/SvgPathData.h"

#include <QByteArray>
#include <QPointF>
#include <QtMath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace {

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char command) {
    return command >= 'a' && command <= 'z' ? char(command - 'a' + 'A') : command;
}

/// Numbers that one repeat of a command (by its capital letter) takes; -1 for no command.
int argumentCount(char command) {
    switch (command) {
    case 'Z':
        return 0;
    case 'H':
    case 'V':
        return 1;
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'S':
    case 'Q':
        return 4;
    case 'C':
        return 6;
    case 'A':
        return 7;
    default:
        return -1;
    }
}

bool isCommand(char c) {
    return argumentCount(upper(c)) >= 0;
}

/// Whether a number that a double cannot hold was too large rather than too small: the
/// grammar allows any number of digits, and a tiny number is simply zero.
bool isTooLarge(const char* begin, const char* end) {
    const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
    long long exponent = 0;
    if (e != end) {
        const char* digits = e + 1 + (e[1] == '+');
        if (std::from_chars(digits, end, exponent).ec != std::errc())
            return *digits != '-';
    }
    const char* first = std::find_if(begin, e, [](char c) { return c >= '1' && c <= '9'; });
    if (first == e)
        return false;
    const char* point = std::find(begin, e, '.');
    const long long magnitude = first < point ? point - first - 1 : -(first - point);
    return magnitude + exponent > 0;
}

/// Reads the tokens of path data: numbers, flags, separators and command letters.
class Scanner {
public:
    explicit Scanner(const QByteArray& text)
        : m_at(text.constData())
        , m_end(text.constData() + text.size()) {}

    bool atEnd() const { return m_at == m_end; }
    char peek() const { return atEnd() ? '\0' : *m_at; }
    char take() { return *m_at++; }

    void skipWhitespace() {
        while (!atEnd() && isWhitespace(*m_at))
            ++m_at;
    }

    /// Skips whitespace with at most one comma in it; gives whether there was a comma.
    bool skipSeparator() {
        skipWhitespace();
        if (peek() != ',')
            return false;
        ++m_at;
        skipWhitespace();
        return true;
    }

    bool startsNumber() const {
        const char c = peek();
        return isDigit(c) || c == '.' || c == '+' || c == '-';
    }

    std::optional<double> number() {
        const char* begin = m_at;
        if (peek() == '+' || peek() == '-')
            ++m_at;
        const int integerDigits = skipDigits();
        int fractionDigits = 0;
        if (peek() == '.') {
            ++m_at;
            fractionDigits = skipDigits();
        }
        if (integerDigits == 0 && fractionDigits == 0)
            return std::nullopt;
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (skipDigits() == 0)
                return std::nullopt;
        }
        // from_chars takes no leading plus and never looks at the locale.
        const char* digits = *begin == '+' ? begin + 1 : begin;
        double value = 0;
        const auto [end, error] = std::from_chars(digits, m_at, value);
        if (end != m_at)
            return std::nullopt;
        if (error == std::errc::result_out_of_range)
            return isTooLarge(digits, m_at) ? std::nullopt : std::optional<double>(0.0);
        if (error != std::errc())
            return std::nullopt;
        return value;
    }

    /// An arc flag: exactly one character, so "011" is two flags and a number.
    std::optional<bool> flag() {
        const char c = peek();
        if (c != '0' && c != '1')
            return std::nullopt;
        ++m_at;
        return c == '1';
    }

private:
    int skipDigits() {
        int count = 0;
        while (!atEnd() && isDigit(*m_at)) {
            ++m_at;
            ++count;
        }
        return count;
    }

    const char* m_at;
    const char* m_end;
};

/// An angle as its cosine and sine.
struct Turn {
    double c;
    double s;
};

/// Half of `turn`, for a turn from none up to a whole one exclusive (so its half has a sine
/// of at least 0), by the half-angle identities, each in the form that stays exact there.
Turn halve(Turn turn) {
    if (turn.c >= 0) {
        const bool belowHalf = turn.s > 0 || (turn.s == 0 && turn.c > 0);
        const double c = std::sqrt((1 + turn.c) / 2) * (belowHalf ? 1 : -1);
        return {c, turn.s / (2 * c)};
    }
    const double s = std::sqrt((1 - turn.c) / 2);
    return {turn.s / (2 * s), s};
}

/// The ellipse's rotation against the x axis: exact for quarter turns, the only ones icons
/// use; any other goes through the maths library.
Turn rotation(double degrees) {
    const double reduced = degrees - 360 * double(qint64(degrees / 360));
    for (const auto& [quarter, turn] : {std::pair{0.0, Turn{1, 0}},
                                        {90.0, Turn{0, 1}},
                                        {180.0, Turn{-1, 0}},
                                        {270.0, Turn{0, -1}}}) {
        if (reduced == quarter || reduced == quarter - 360)
            return turn;
    }
    const double radians = qDegreesToRadians(reduced);
    return {std::cos(radians), std::sin(radians)};
}

/// A third of `turn`, for a turn of more than a half and at most three quarters: Newton's
/// method on sin 3a = 3 sin a - 4 sin³ a, whose slope stays well away from zero there.
Turn third(Turn turn) {
    double s = 0.93;
    for (int i = 0; i < 8; ++i)
        s -= (3 * s - 4 * s * s * s - turn.s) / (3 - 12 * s * s);
    return {std::sqrt(std::max(0.0, 1 - s * s)), s};
}

Turn unit(double x, double y) {
    const double length = std::sqrt(x * x + y * y);
    return length > 0 ? Turn{x / length, y / length} : Turn{1, 0};
}

/// Appends an SVG elliptical arc as cubic Béziers of at most a quarter turn each, after the
/// endpoint-to-centre conversion of the SVG implementation notes. Angles stay cosines and
/// sines throughout, divided by the identities of halves and thirds: drawing the icons then
/// needs no trigonometry, whose code and tables in the maths library would otherwise stay in
/// memory for the sake of a few arcs.
void appendArc(QPainterPath& path, QPointF from, double rx, double ry, double degrees,
               bool largeArc, bool sweep, QPointF to) {
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const Turn phi = rotation(degrees);
    const double halfX = (from.x() - to.x()) / 2;
    const double halfY = (from.y() - to.y()) / 2;
    const double x1 = phi.c * halfX + phi.s * halfY;
    const double y1 = -phi.s * halfX + phi.c * halfY;

    // Radii too small to reach the end point grow until they just do.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    double factor = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
    if (largeArc == sweep)
        factor = -factor;
    const double centreX1 = factor * rx * y1 / ry;
    const double centreY1 = -factor * ry * x1 / rx;
    const double centreX = phi.c * centreX1 - phi.s * centreY1 + (from.x() + to.x()) / 2;
    const double centreY = phi.s * centreX1 + phi.c * centreY1 + (from.y() + to.y()) / 2;

    // Where the arc starts and ends on the unit circle, and how far it turns in the direction
    // of the sweep (positive angles with the sweep flag): from none up to a whole turn.
    const Turn start = unit((x1 - centreX1) / rx, (y1 - centreY1) / ry);
    const Turn end = unit((-x1 - centreX1) / rx, (-y1 - centreY1) / ry);
    const double direction = sweep ? 1 : -1;
    const Turn whole{start.c * end.c + start.s * end.s,
                     direction * (start.c * end.s - start.s * end.c)};

    // As few equal segments as keep each within a quarter turn, as the SVG renderer draws
    // them; the slack keeps an exact quarter turn in one segment despite rounding.
    constexpr double slack = 1e-9;
    Turn step = whole;
    int segments = 1;
    if (whole.s >= -slack && whole.c < -slack) {
        step = halve(whole);
        segments = 2;
    } else if (whole.s < -slack && whole.c <= slack) {
        step = third(whole);
        segments = 3;
    } else if (whole.s < -slack) {
        step = halve(halve(whole));
        segments = 4;
    }
    // The control points sit 4/3 tan(step / 4) of the radius along the tangents.
    const Turn halfStep = halve(step);
    const double handle = direction * 4.0 / 3.0 * halfStep.s / (1 + halfStep.c);

    const auto pointAt = [&](Turn angle) {
        const double x = rx * angle.c;
        const double y = ry * angle.s;
        return QPointF(centreX + phi.c * x - phi.s * y, centreY + phi.s * x + phi.c * y);
    };
    const auto tangentAt = [&](Turn angle) {
        const double x = -rx * angle.s;
        const double y = ry * angle.c;
        return QPointF(phi.c * x - phi.s * y, phi.s * x + phi.c * y);
    };
    const Turn signedStep{step.c, direction * step.s};
    Turn angle = start;
    QPointF point = from;
    for (int i = 1; i <= segments; ++i) {
        const Turn next = i == segments ? end
                                        : Turn{angle.c * signedStep.c - angle.s * signedStep.s,
                                               angle.s * signedStep.c + angle.c * signedStep.s};
        const QPointF target = i == segments ? to : pointAt(next);
        path.cubicTo(point + handle * tangentAt(angle), target - handle * tangentAt(next), target);
        angle = next;
        point = target;
    }
}

/// Turns commands with their arguments into the path, keeping the current point, the start
/// of the subpath and the control point that a following S or T reflects.
class PathBuilder {
public:
    void apply(char command, const double* a) {
        const bool relative = command != upper(command);
        const char kind = upper(command);
        const QPointF origin = relative ? m_current : QPointF();
        const auto at = [&](int i) { return origin + QPointF(a[i], a[i + 1]); };
        if (m_closed && kind != 'M') {
            // A subpath after a closepath starts where the closed one did.
            m_path.moveTo(m_start);
            m_closed = false;
        }
        std::optional<QPointF> cubicControl;
        std::optional<QPointF> quadControl;
        switch (kind) {
        case 'M':
            m_current = m_start = at(0);
            m_path.moveTo(m_current);
            m_closed = false;
            break;
        case 'Z':
            m_path.closeSubpath();
            m_current = m_start;
            m_closed = true;
            break;
        case 'L':
            m_current = at(0);
            m_path.lineTo(m_current);
            break;
        case 'H':
            m_current.setX(a[0] + (relative ? m_current.x() : 0));
            m_path.lineTo(m_current);
            break;
        case 'V':
            m_current.setY(a[0] + (relative ? m_current.y() : 0));
            m_path.lineTo(m_current);
            break;
        case 'C':
            cubicControl = at(2);
            m_path.cubicTo(at(0), *cubicControl, at(4));
            m_current = at(4);
            break;
        case 'S':
            cubicControl = at(0);
            m_path.cubicTo(reflected(m_cubicControl), *cubicControl, at(2));
            m_current = at(2);
            break;
        case 'Q':
            quadControl = at(0);
            m_path.quadTo(*quadControl, at(2));
            m_current = at(2);
            break;
        case 'T':
            quadControl = reflected(m_quadControl);
            m_path.quadTo(*quadControl, at(0));
            m_current = at(0);
            break;
        case 'A':
            appendArc(m_path, m_current, a[0], a[1], a[2], a[3] != 0, a[4] != 0, at(5));
            m_current = at(5);
            break;
        default:
            break;
        }
        m_cubicControl = cubicControl;
        m_quadControl = quadControl;
    }

    const QPainterPath& path() const { return m_path; }

private:
    /// The previous segment's control point mirrored about the current point, or the current
    /// point itself when the previous segment was of another kind.
    QPointF reflected(const std::optional<QPointF>& control) const {
        return control ? 2 * m_current - *control : m_current;
    }

    QPainterPath m_path;
    QPointF m_current;
    QPointF m_start;
    bool m_closed = false;
    std::optional<QPointF> m_cubicControl;
    std::optional<QPointF> m_quadControl;
};

/// Reads one repeat of `kind`'s arguments, separated by optional comma-whitespace.
bool readArguments(Scanner& scanner, char kind, double* arguments) {
    const int count = argumentCount(kind);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            scanner.skipSeparator();
        const bool isFlag = kind == 'A' && (i == 3 || i == 4);
        if (isFlag) {
            const auto flag = scanner.flag();
            if (!flag)
                return false;
            arguments[i] = *flag ? 1 : 0;
            continue;
        }
        const auto value = scanner.number();
        if (!value)
            return false;
        arguments[i] = *value;
    }
    return true;
}

} // namespace

std::optional<QPainterPath> SvgPathData::parse(QStringView d) {
    // Anything outside Latin-1 becomes '?', which the grammar rejects like any stray byte.
    const QByteArray text = d.toLatin1();
    Scanner scanner(text);
    PathBuilder builder;
    scanner.skipWhitespace();
    if (scanner.atEnd())
        return builder.path();
    char command = scanner.take();
    if (command != 'M' && command != 'm')
        return std::nullopt;
    double arguments[7] = {};
    for (;;) {
        char kind = upper(command);
        scanner.skipWhitespace();
        if (!readArguments(scanner, kind, arguments))
            return std::nullopt;
        builder.apply(command, arguments);
        // Further argument sets repeat the command; a moveto's repeat is a lineto.
        for (;;) {
            const bool comma = scanner.skipSeparator();
            if (kind != 'Z' && scanner.startsNumber()) {
                if (command == 'M')
                    command = 'L';
                else if (command == 'm')
                    command = 'l';
                kind = upper(command);
                if (!readArguments(scanner, kind, arguments))
                    return std::nullopt;
                builder.apply(command, arguments);
                continue;
            }
            if (comma)
                return std::nullopt;
            break;
        }
        if (scanner.atEnd())
            return builder.path();
        command = scanner.take();
        if (!isCommand(command))
            return std::nullopt;
    }
}
