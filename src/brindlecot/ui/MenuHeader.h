#pragma once

#include <QWidget>

class OptionsMenu;
class PullRequestMenuModel;
class ResourceIcon;
class Spinner;
class Wordmark;

/// The header row: logo, wordmark (opens the product website), the refresh spinner while
/// refreshing, and the options menu.
class MenuHeader : public QWidget {
    Q_OBJECT

public:
    MenuHeader(PullRequestMenuModel* model, OptionsMenu* options, QWidget* parent = nullptr);

    ResourceIcon* logo() const { return m_logo; }
    Wordmark* wordmark() const { return m_wordmark; }
    Spinner* spinner() const { return m_spinner; }

    void setDark(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PullRequestMenuModel* m_model;
    ResourceIcon* m_logo;
    Wordmark* m_wordmark;
    Spinner* m_spinner;
    bool m_dark = false;
};
