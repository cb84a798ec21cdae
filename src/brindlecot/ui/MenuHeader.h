#pragma once

#include <QWidget>

class OptionsMenu;
class PullRequestMenuModel;
class ResourceIcon;
class Spinner;
class Wordmark;

/// The header row: logo, wordmark (opens the product website), the refresh spinner while
/// refreshing, and the options menu. The header draws the focus ring of the wordmark and of
/// the options button around them, where it has room.
class MenuHeader : public QWidget {
    Q_OBJECT

public:
    MenuHeader(PullRequestMenuModel* model, OptionsMenu* options, QWidget* parent = nullptr);

    ResourceIcon* logo() const { return m_logo; }
    Wordmark* wordmark() const { return m_wordmark; }
    Spinner* spinner() const { return m_spinner; }

    void setDark(bool dark);

    /// Where the focus ring of the wordmark or the options button goes, in header coordinates.
    QRect focusRingRect(const QWidget* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PullRequestMenuModel* m_model;
    ResourceIcon* m_logo;
    Wordmark* m_wordmark;
    OptionsMenu* m_options;
    Spinner* m_spinner;
    bool m_dark = false;
};
