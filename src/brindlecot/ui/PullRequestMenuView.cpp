/*
 * Builds the menu window around one model and one view state, then keeps overlays, colours and
 * keyboard focus in step with them. Changes arrive as signals: those of the view state lead to
 * syncOverlays, the model's notification flag leads to syncAlert, and both methods compare the
 * wanted state with the layers that exist. Overlay controls do not close their layer themselves;
 * they write the state, and the signal that follows removes it. Colour changes run through
 * applyAppearance. Each showing raises a pending flag, and a paint or a timer clears it when the
 * model is told.
 */
#include "brindlecot/ui/PullRequestMenuView.h"

#include "brindlecot/model/MenuModelClock.h"
#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/services/SystemPullRequestNotifier.h"
#include "brindlecot/ui/AppNotificationCenter.h"
#include "brindlecot/ui/CardSurface.h"
#include "brindlecot/ui/ContentArea.h"
#include "brindlecot/ui/EditorCards.h"
#include "brindlecot/ui/MenuFooter.h"
#include "brindlecot/ui/MenuHeader.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/OverlayLayer.h"
#include "brindlecot/ui/RepositoryPicker.h"
#include "brindlecot/ui/SystemColorScheme.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/WindowBorderView.h"
#include "brindlecot/ui/WindowShape.h"
#include "github_provider/GitHubProvider.h"
#include "github_provider/ProcessCommandRunner.h"
#include "platform/AutostartLoginItem.h"
#include "platform/DesktopCompositor.h"
#include "platform/JsonUserDefaults.h"
#include "platform/SystemClipboard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

namespace {

// How long a showing waits for the window's first frame before the model hears of it anyway.
constexpr std::chrono::milliseconds openingReportLimit{500};

// The line draws nothing itself: auto-fill makes Qt paint it in the Window colour of its palette,
// which applyAppearance sets to the separator colour.
QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

PullRequestMenuView::Dependencies PullRequestMenuView::standardDependencies() {
    using namespace std::chrono_literals;
    // clock, quit, systemDark and compositing stay empty here, so the constructor falls back to
    // the current UTC time for the footer, QCoreApplication::quit, the desktop's colour scheme and
    // DesktopCompositor.
    Dependencies made;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::optional<QString> gh = GitHubProvider::findGH(environment);
    auto runner = std::make_shared<ProcessCommandRunner>(30s);
    made.provider = std::make_shared<GitHubProvider>(QStringLiteral("github.com"), gh, runner);
    made.cache = PullRequestDiskCache();
    made.defaults = std::make_shared<JsonUserDefaults>();
    // Needs made.defaults from the line above: the visits and the other settings share one store.
    made.visits = VisitStore(made.defaults, visitKeyPrefix());
    made.notifier = std::make_shared<SystemPullRequestNotifier>(AppNotificationCenter::shared());
    made.loginItem = std::make_shared<AutostartLoginItem>();
    made.clipboard = std::make_shared<SystemClipboard>();
    return made;
}

PullRequestMenuView::PullRequestMenuView(bool canCheckForUpdates,
                                         std::function<void()> checkForUpdates, QWidget* parent)
    : PullRequestMenuView(canCheckForUpdates, std::move(checkForUpdates), standardDependencies(),
                          parent) {}

PullRequestMenuView::PullRequestMenuView(bool canCheckForUpdates,
                                         std::function<void()> checkForUpdates,
                                         Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_canCheckForUpdates(canCheckForUpdates)
    , m_checkForUpdates(std::move(checkForUpdates))
    , m_defaults(dependencies.defaults)
    , m_clipboard(dependencies.clipboard)
    , m_systemDarkOverride(dependencies.systemDark)
    , m_compositingOverride(dependencies.compositing) {
    // Without a visit store of its own, the caller gets one on the same defaults that hold the
    // Dark Mode switch.
    VisitStore visits =
        dependencies.visits ? *dependencies.visits : VisitStore(m_defaults, visitKeyPrefix());
    m_model = new PullRequestMenuModel(dependencies.provider, std::move(visits), m_defaults,
                                       dependencies.cache, dependencies.notifier,
                                       dependencies.loginItem, dependencies.clock, this);
    m_viewState = new MenuViewState(this);
    // Without defaults the switch starts off.
    m_darkMode = m_defaults && m_defaults->boolValue(darkModeKey());
    // The desktop's scheme is followed only when no fixed answer was given; otherwise
    // m_systemScheme stays null for the life of the view.
    if (!m_systemDarkOverride) {
        m_systemScheme = SystemColorScheme::shared();
        if (m_systemScheme)
            connect(m_systemScheme, &SystemColorScheme::isDarkChanged, this,
                    &PullRequestMenuView::applyAppearance);
    }

    // A hidden widget gets its resize event only when it is about to be shown, so resizeEvent,
    // which uses m_column, does not run before the column exists.
    setFixedSize(windowWidth, windowHeight);
    WindowShape::prepare(window(), isCompositing());
    // A translucent window leaves its corners clear: only an opaque one is painted whole.
    setAttribute(Qt::WA_OpaquePaintEvent, !WindowShape::isTranslucent(window()));

    m_border = new WindowBorderView(false, this);

    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The options menu reads and writes Dark Mode through these hooks, so after construction
    // setDarkMode is the one place where the switch, the stored value and the colours change
    // together.
    OptionsMenu::Hooks hooks;
    hooks.checkForUpdates = m_checkForUpdates;
    hooks.darkMode = [this] { return m_darkMode; };
    hooks.setDarkMode = [this](bool on) { setDarkMode(on); };
    hooks.quit = dependencies.quit ? dependencies.quit : [] { QCoreApplication::quit(); };
    m_options = new OptionsMenu(m_model, m_viewState, std::move(hooks));
    m_options->setCanCheckForUpdates(m_canCheckForUpdates);
    m_header = new MenuHeader(m_model, m_options, m_column);
    column->addWidget(m_header);
    m_dividers.append(divider(m_column));
    column->addWidget(m_dividers.last());
    m_content = new ContentArea(m_model, m_viewState, m_clipboard, m_column);
    // The stretch of 1 gives the content all the height that the header, dividers and footer
    // leave.
    column->addWidget(m_content, 1);
    m_dividers.append(divider(m_column));
    column->addWidget(m_dividers.last());
    // The lambda captures a copy of the shared pointer, so the clock lives as long as the footer's
    // function does, and no clock means system time.
    std::shared_ptr<MenuModelClock> clock = dependencies.clock;
    m_footer = new MenuFooter(
        m_model, [clock] { return clock ? clock->now() : QDateTime::currentDateTimeUtc(); },
        m_column);
    column->addWidget(m_footer);

    // All three signals can share one slot because syncOverlays reads the whole state afresh and
    // need not know which part changed.
    connect(m_viewState, &MenuViewState::showsRepositoriesChanged, this,
            &PullRequestMenuView::syncOverlays);
    connect(m_viewState, &MenuViewState::editorProgressChanged, this,
            &PullRequestMenuView::syncOverlays);
    connect(m_viewState, &MenuViewState::externalActionErrorChanged, this,
            &PullRequestMenuView::syncOverlays);
    connect(m_model, &PullRequestMenuModel::notificationSettingsRequiredChanged, this,
            &PullRequestMenuView::syncAlert);

    // These come last because they use the widgets built above without null checks. Running both
    // syncs once also picks up any state that was set before the signals were connected.
    applyAppearance();
    syncOverlays();
    syncAlert();
}

PullRequestMenuView::~PullRequestMenuView() = default;

void PullRequestMenuView::setCanCheckForUpdates(bool canCheck) {
    m_canCheckForUpdates = canCheck;
    m_options->setCanCheckForUpdates(canCheck);
}

// The member is written first because applyAppearance computes the colours from it, and the menu
// items are refreshed last, when their hook already returns the new value. Without defaults the
// choice lasts only as long as this view.
void PullRequestMenuView::setDarkMode(bool on) {
    m_darkMode = on;
    if (m_defaults)
        m_defaults->setBool(darkModeKey(), on);
    applyAppearance();
    m_options->refreshItems();
}

// A fixed answer wins over the desktop's, and a missing scheme object counts as light.
bool PullRequestMenuView::systemIsDark() const {
    if (m_systemDarkOverride)
        return *m_systemDarkOverride;
    return m_systemScheme != nullptr && m_systemScheme->isDark();
}

bool PullRequestMenuView::isDarkAppearance() const {
    return Theme::isDark(m_darkMode, systemIsDark());
}

// An empty value hands the decision back to the desktop's scheme if the constructor attached to
// one, and otherwise means light.
void PullRequestMenuView::setSystemDark(std::optional<bool> dark) {
    m_systemDarkOverride = dark;
    applyAppearance();
}

bool PullRequestMenuView::isCompositing() const {
    return m_compositingOverride ? *m_compositingOverride : DesktopCompositor::isRunning();
}

// Pushes the current colours into every part that holds its own dark flag. It is safe to repeat,
// but it needs the header, options, content, footer and border to exist.
void PullRequestMenuView::applyAppearance() {
    const bool dark = isDarkAppearance();
    const QPalette palette = Theme::palette(dark);
    setPalette(palette);
    // Tooltips are windows of their own: give them the window's appearance as well.
    QToolTip::setPalette(palette);
    // The Window role is changed on a copy for each divider; changed on the view's own palette, it
    // would recolour the other widgets that inherit from it.
    for (QWidget* line : m_dividers) {
        QPalette linePalette = palette;
        linePalette.setColor(QPalette::Window, Theme::separator(dark));
        line->setPalette(linePalette);
    }
    m_header->setDark(dark);
    m_options->setDark(dark);
    m_content->setDark(dark);
    m_footer->setDark(dark);
    if (m_picker)
        m_picker->setDark(dark);
    // The search covers the whole widget tree, so the picker's card, to which no pointer is kept,
    // is reached inside its layer. Cards made later get their colour in syncOverlays.
    for (CardSurface* card : findChildren<CardSurface*>())
        card->setDark(dark);
    m_border->setDark(dark);
    update();
    Q_EMIT appearanceChanged(dark);
}

// Brings the layers in line with the view state. A non-null layer pointer means "open", so a
// repeated call neither builds a second layer nor closes one twice, and any signal may call this
// at any time.
void PullRequestMenuView::syncOverlays() {
    const bool dark = isDarkAppearance();
    bool openedPicker = false;
    bool closedPickerWithFocus = false;
    if (m_viewState->showsRepositories() && !m_pickerLayer) {
        auto* card = new CardSurface(14);
        card->setDark(dark);
        m_picker = new RepositoryPicker(m_model, m_viewState, card);
        m_picker->setFont(TextStyles::font(AppFont::geist, TextStyle::body));
        m_picker->setDark(dark);
        card->contentLayout()->addWidget(m_picker);
        m_pickerLayer = new OverlayLayer(card, OverlayLayer::Placement::fill, this);
        // A click beside the card only changes the state; the signal from that change comes back
        // to this method and closes the layer in the branch below.
        connect(m_pickerLayer, &OverlayLayer::dimmerClicked, this,
                [this] { m_viewState->setShowsRepositories(false); });
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        m_pickerLayer->show();
        openedPicker = true;
    } else if (!m_viewState->showsRepositories() && m_pickerLayer) {
        // Asked before hide(), because hiding the layer takes the focus away from the widgets
        // inside it.
        const bool hadFocus = m_pickerLayer->isAncestorOf(QApplication::focusWidget());
        // Deletion is deferred because this call may come from a signal of the layer itself, such
        // as dimmerClicked. The pointer is cleared by hand below: a QPointer turns null only on
        // the actual deletion, and until then another pass would take the picker for open.
        m_pickerLayer->deleteLater();
        m_pickerLayer->hide();
        m_pickerLayer = nullptr;
        closedPickerWithFocus = hadFocus;
    }

    if (const auto& progress = m_viewState->editorProgress()) {
        if (!m_progressLayer) {
            m_progressCard = new EditorProgressCard();
            m_progressCard->setDark(dark);
            m_progressLayer =
                new OverlayLayer(m_progressCard, OverlayLayer::Placement::centred, this);
            m_progressLayer->show();
        }
        // One card serves the whole run of progress values. It is placed again after each, so that
        // its position is worked out with the new content in it.
        m_progressCard->setProgress(*progress);
        m_progressLayer->placeCard();
    } else if (m_progressLayer) {
        m_progressLayer->deleteLater();
        m_progressLayer->hide();
        m_progressLayer = nullptr;
    }

    if (const auto& error = m_viewState->externalActionError()) {
        if (!m_errorLayer) {
            m_errorCard = new EditorErrorCard(m_clipboard);
            m_errorCard->setDark(dark);
            connect(m_errorCard, &EditorErrorCard::dismissed, this,
                    [this] { m_viewState->setExternalActionError(std::nullopt); });
            m_errorLayer = new OverlayLayer(m_errorCard, OverlayLayer::Placement::centred, this);
            m_errorLayer->show();
        }
        m_errorCard->setMessage(*error);
        m_errorLayer->placeCard();
        // Unlike the picker's button, this one takes the focus on every pass while an error
        // stands, not just when the card opens.
        m_errorCard->okButton()->setFocus();
    } else if (m_errorLayer) {
        m_errorLayer->deleteLater();
        m_errorLayer->hide();
        m_errorLayer = nullptr;
    }

    // Later overlays draw above earlier ones, the alert above them all; the outline stays
    // above everything.
    for (OverlayLayer* layer :
         {m_pickerLayer.data(), m_progressLayer.data(), m_errorLayer.data(), m_alertLayer.data()}) {
        if (layer != nullptr)
            layer->raise();
    }
    m_border->updateWindowBorder();
    // The alert is not part of the view state and counts through its layer pointer, so syncAlert
    // must set or clear m_alertLayer before it calls this method.
    m_column->setEnabled(!m_viewState->hasOverlay() && !m_alertLayer);
    layOutLayers();
    // The keyboard goes with the picker, and back to the button that opened it: disabling
    // the column took the focus from it.
    if (openedPicker && !m_alertLayer)
        m_picker->doneButton()->setFocus(Qt::OtherFocusReason);
    // While another overlay remains, say an error card, the column stays disabled, and a disabled
    // widget cannot take the focus.
    if (closedPickerWithFocus && m_column->isEnabled())
        m_options->setFocus(Qt::OtherFocusReason);
}

// The layers belong to no layout, so each must be given the full window area by hand, both after
// it is created and on every resize.
void PullRequestMenuView::layOutLayers() {
    for (OverlayLayer* layer :
         {m_pickerLayer.data(), m_progressLayer.data(), m_errorLayer.data(), m_alertLayer.data()}) {
        if (layer != nullptr)
            layer->setGeometry(rect());
    }
}

void PullRequestMenuView::syncAlert() {
    if (!m_model->notificationSettingsRequired()) {
        if (m_alertLayer) {
            // Hidden at once but deleted later, since one of the alert's own buttons may have led
            // here.
            m_alertLayer->hide();
            m_alertLayer->deleteLater();
            m_alertLayer = nullptr;
            m_alert = nullptr;
        }
        // Only syncOverlays enables the column again, and it has to see the cleared layer pointer
        // to do so.
        syncOverlays();
        return;
    }
    // An alert already on screen is kept, so a repeated signal does not stack a second one.
    if (m_alertLayer)
        return;
    auto* alert = new NotificationsAlert();
    alert->setDark(isDarkAppearance());
    // The handlers hold a guarded pointer, which turns null if the model is destroyed before a
    // button is pressed.
    QPointer<PullRequestMenuModel> model(m_model);
    // Either button dismisses the alert, which writes false; only one opens the settings.
    connect(alert, &NotificationsAlert::cancelled, this, [model] {
        if (model)
            model->setNotificationSettingsRequired(false);
    });
    connect(alert, &NotificationsAlert::openSettingsChosen, this, [model] {
        if (model)
            model->setNotificationSettingsRequired(false);
        ExternalNavigation::openNotificationSettings();
    });
    m_alert = alert;
    m_alertLayer = new OverlayLayer(alert, OverlayLayer::Placement::centred, this);
    m_alertLayer->show();
    syncOverlays();
    // Comes after syncOverlays, which may just have focused an error card's button: the alert is
    // on top and takes the keyboard last.
    alert->buttons().constFirst()->setFocus();
}

void PullRequestMenuView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WindowShape::fill(painter, this, Theme::surface(isDarkAppearance()));
    // The next turn of the event loop comes after the whole window's frame.
    if (m_openingPending)
        QTimer::singleShot(0, this, &PullRequestMenuView::reportOpening);
}

// The column is placed by hand because the view itself has no layout. A hidden window skips the
// shape, which showEvent applies anyway.
void PullRequestMenuView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_column->setGeometry(rect());
    layOutLayers();
    if (isVisible())
        WindowShape::apply(window(), isCompositing());
}

// Installing the event filter at every showing does not pile up: Qt moves a filter that is already
// installed instead of adding it twice.
void PullRequestMenuView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing asks again: a compositor may have started or stopped meanwhile.
    WindowShape::apply(window(), isCompositing());
    // Every press in the window passes its native window first.
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this);
    m_border->updateWindowBorder();
    // The refresh that an opening starts runs gh, whose start competes for the machine with
    // the window's first frame: the model hears of the opening once the window is painted
    // (or after a while, should the window not be painted at all).
    m_openingPending = true;
    QTimer::singleShot(openingReportLimit, this, &PullRequestMenuView::reportOpening);
}

void PullRequestMenuView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The next showing starts without a focus ring until the keyboard moves focus again.
    window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
}

bool PullRequestMenuView::eventFilter(QObject* watched, QEvent* event) {
    // A click hides the keyboard's focus ring, which Qt itself keeps once Tab has been used.
    if (event->type() == QEvent::MouseButtonPress && watched == window()->windowHandle() &&
        window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        window()->update();
    }
    // The press is only observed: the base returns false, so the click still reaches the widget
    // under it.
    return QWidget::eventFilter(watched, event);
}

// One showing can queue several calls, one from showEvent and one from each paint while the flag
// is up. The first to run clears the flag and the rest return here.
void PullRequestMenuView::reportOpening() {
    if (!m_openingPending)
        return;
    // Cleared before the model is told, so that a paint or timer arriving during menuOpened does
    // not report the same showing again.
    m_openingPending = false;
    m_model->menuOpened();
}
