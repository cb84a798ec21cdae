#pragma once

#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot/services/VisitStore.h"
#include "brindlecot/ui/EditorCards.h"
#include "brindlecot/ui/NotificationsAlert.h"
#include "brindlecot/ui/OverlayLayer.h"
#include "brindlecot/ui/RepositoryPicker.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class ContentArea;
class EditorErrorCard;
class EditorProgressCard;
class LoginItem;
class MenuFooter;
class MenuHeader;
class MenuModelClock;
class MenuViewState;
class OptionsMenu;
class OverlayLayer;
class PullRequestMenuModel;
class PullRequestNotifying;
class PullRequestProvider;
class RepositoryPicker;
class SystemColorScheme;
class UserDefaults;
class WindowBorderView;

/// The menu window's root view and the composition root of the program: it builds the
/// provider, the disk cache, the visit store, the notifier and the one menu model, which it
/// owns for its whole life. It lays out the header, the content area and the footer, the
/// picker and editor overlays, and the "Notifications Are Disabled" alert.
class PullRequestMenuView : public QWidget {
    Q_OBJECT

public:
    /// Everything the window's model and actions are built on; the application's own are made
    /// by standardDependencies(), tests and the screenshot tool pass fakes.
    struct Dependencies {
        std::shared_ptr<PullRequestProvider> provider;
        PullRequestDiskCache cache;
        std::shared_ptr<UserDefaults> defaults;
        std::optional<VisitStore> visits;
        std::shared_ptr<PullRequestNotifying> notifier;
        std::shared_ptr<LoginItem> loginItem;
        std::shared_ptr<MenuModelClock> clock;
        std::shared_ptr<Clipboard> clipboard;
        /// "Quit"; the application's own quit when absent.
        std::function<void()> quit;
        /// A fixed desktop colour scheme; absent follows the desktop's settings portal.
        std::optional<bool> systemDark;
        /// A fixed answer to whether a compositor runs; absent asks the desktop.
        std::optional<bool> compositing;
    };

    static constexpr int windowWidth = 470;
    static constexpr int windowHeight = 560;
    static QString darkModeKey() { return QStringLiteral("appearance.darkMode"); }
    static QString visitKeyPrefix() { return QStringLiteral("lastVisitedAt."); }

    /// The application's window: builds, in this order, the gh provider (gh found on the
    /// process's PATH, a 30-second command runner, the public GitHub host), the disk cache at
    /// its default place, the visit store on the standard settings, and the model with the
    /// system notifier.
    PullRequestMenuView(bool canCheckForUpdates, std::function<void()> checkForUpdates,
                        QWidget* parent = nullptr);
    PullRequestMenuView(bool canCheckForUpdates, std::function<void()> checkForUpdates,
                        Dependencies dependencies, QWidget* parent = nullptr);
    ~PullRequestMenuView() override;

    static Dependencies standardDependencies();

    PullRequestMenuModel* model() const { return m_model; }
    MenuViewState* viewState() const { return m_viewState; }
    MenuHeader* header() const { return m_header; }
    ContentArea* content() const { return m_content; }
    MenuFooter* footer() const { return m_footer; }
    OptionsMenu* options() const { return m_options; }
    QWidget* mainColumn() const { return m_column; }
    WindowBorderView* borderView() const { return m_border; }
    OverlayLayer* pickerLayer() const { return m_pickerLayer; }
    OverlayLayer* progressLayer() const { return m_progressLayer; }
    OverlayLayer* errorLayer() const { return m_errorLayer; }
    RepositoryPicker* picker() const { return m_picker; }
    EditorProgressCard* progressCard() const { return m_progressCard; }
    EditorErrorCard* errorCard() const { return m_errorCard; }
    /// The "Notifications Are Disabled" alert while it is presented, else null.
    NotificationsAlert* notificationsAlert() const { return m_alert; }
    OverlayLayer* alertLayer() const { return m_alertLayer; }

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    void setCanCheckForUpdates(bool canCheck);

    /// The stored Dark Mode switch; writing stores it at once.
    bool darkMode() const { return m_darkMode; }
    void setDarkMode(bool on);
    bool systemIsDark() const;
    /// The switch or the desktop's dark colour scheme.
    bool isDarkAppearance() const;
    /// Pins the desktop's colour scheme (tests and screenshots).
    void setSystemDark(std::optional<bool> dark);
    /// Whether a compositor draws the desktop now (a translucent window then shows its
    /// rounded edge itself).
    bool isCompositing() const;

Q_SIGNALS:
    void appearanceChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Tells the model of a showing, once per showing that has not been told yet.
    void reportOpening();
    void applyAppearance();
    void syncOverlays();
    void syncAlert();
    void layOutLayers();

    bool m_canCheckForUpdates;
    std::function<void()> m_checkForUpdates;
    PullRequestMenuModel* m_model = nullptr;
    MenuViewState* m_viewState = nullptr;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<Clipboard> m_clipboard;
    bool m_darkMode = false;
    std::optional<bool> m_systemDarkOverride;
    std::optional<bool> m_compositingOverride;
    SystemColorScheme* m_systemScheme = nullptr;
    bool m_openingPending = false;

    WindowBorderView* m_border = nullptr;
    QWidget* m_column = nullptr;
    MenuHeader* m_header = nullptr;
    OptionsMenu* m_options = nullptr;
    ContentArea* m_content = nullptr;
    MenuFooter* m_footer = nullptr;
    QList<QWidget*> m_dividers;
    QPointer<OverlayLayer> m_pickerLayer;
    QPointer<RepositoryPicker> m_picker;
    QPointer<OverlayLayer> m_progressLayer;
    QPointer<EditorProgressCard> m_progressCard;
    QPointer<OverlayLayer> m_errorLayer;
    QPointer<EditorErrorCard> m_errorCard;
    QPointer<OverlayLayer> m_alertLayer;
    QPointer<NotificationsAlert> m_alert;
};
