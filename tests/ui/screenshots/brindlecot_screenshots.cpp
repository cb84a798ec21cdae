// Renders the menu window in each of its states, light and dark, from fixture data and
// fakes (no network, no gh), to PNG files in the folder given as the only argument, and
// prints each file's path.

#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/ContentArea.h"
#include "brindlecot/ui/MenuHeader.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/RepositoryPicker.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/WindowShape.h"
#include "brindlecot/ui/Wordmark.h"
#include "support/model/PullRequestBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using Operation = FakePullRequestProvider::Operation;

struct Scene {
    QString name;
    std::function<void(MenuFixture&)> before; ///< scripts the fakes before the window opens
    std::function<bool(MenuFixture&)> ready;  ///< the state to wait for after it opened
    std::function<void(MenuFixture&)> after;  ///< changes the window once it is ready
    bool withMenu = false;
    /// Whether a compositor runs: with one the window is translucent, without one masked.
    std::optional<bool> compositing = std::nullopt;
    /// Draws the window over a desktop-like backdrop, so that its edge shows.
    bool onBackdrop = false;
};

// Requires rows as well as the loaded state, so a scene meant to show the list is not captured
// blank.
bool loadedWithRows(MenuFixture& fixture) {
    return fixture.model()->state() == PullRequestMenuModel::State::loaded() &&
           !fixture.model()->rows().isEmpty();
}

/// Presses Tab (as a user would) until `target` has the focus; at least once, so that the
/// focus came from the keyboard even where the window's first focus was the target.
void tabTo(MenuFixture& fixture, const std::function<bool(QWidget*)>& target) {
    PullRequestMenuView* view = fixture.view();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view))
        std::fprintf(stderr, "the window never became active\n");
    for (int presses = 0; presses < 40 && (presses == 0 || !target(QApplication::focusWidget()));
         ++presses) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : view, Qt::Key_Tab);
    }
    if (!target(QApplication::focusWidget()))
        std::fprintf(stderr, "Tab never reached the widget\n");
}

/// The settings error of a failed "Open at Login": "Open at Login could not be changed: "
/// and `message`.
void failLoginItem(MenuFixture& fixture, const QString& message) {
    fixture.loginItem->setRegisterFailure(message);
    fixture.model()->toggleLaunchAtLogin();
}

/// The window grabbed as the desktop shows it: over a backdrop, with its mask (the offscreen
/// platform does not cut a window by its mask itself) or its own transparent corners.
QImage onBackdrop(PullRequestMenuView* view, const QImage& window) {
    const int margin = 24;
    const qreal ratio = window.devicePixelRatio();
    QImage canvas(QSize(view->width() + 2 * margin, view->height() + 2 * margin) * ratio,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    QPainter painter(&canvas);
    QLinearGradient desktop(0, 0, canvas.width() / ratio, canvas.height() / ratio);
    desktop.setColorAt(0, QColor(226, 96, 60));
    desktop.setColorAt(1, QColor(64, 120, 200));
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(canvas.size()) / ratio), desktop);
    painter.translate(margin, margin);
    if (!view->mask().isEmpty())
        painter.setClipRegion(view->mask());
    painter.drawImage(QPoint(0, 0), window);
    painter.end();
    return canvas;
}

/// The sample pull requests with counts of checks of three digits and more.
QList<PullRequest> manyChecks() {
    QList<PullRequest> pullRequests = MenuFixture::samplePullRequests();
    pullRequests.append(PullRequestBuilder(QStringLiteral("acme/app"), 130)
                            .title(QStringLiteral("Run the whole matrix on every push"))
                            .reviewState(ReviewState::approved)
                            .checks(120, 120, 0)
                            .head(QStringLiteral("matrix")));
    pullRequests.append(PullRequestBuilder(QStringLiteral("acme/api"), 131)
                            .title(QStringLiteral("Split the integration suite"))
                            .checks(87, 120, 0)
                            .head(QStringLiteral("split-suite")));
    pullRequests.append(PullRequestBuilder(QStringLiteral("acme/api"), 132)
                            .title(QStringLiteral("Shard the browser tests"))
                            .mergeability(PullRequestMergeability::conflicting)
                            .checks(998, 1000, 2)
                            .head(QStringLiteral("shards")));
    return pullRequests;
}

bool isCheckBoxOf(QWidget* widget, const QString& fullName) {
    auto* box = qobject_cast<QCheckBox*>(widget);
    return box != nullptr && box->property("fullName").toString() == fullName;
}

QImage render(MenuFixture& fixture, const Scene& scene) {
    PullRequestMenuView* view = fixture.view();
    QApplication::processEvents();
    QImage window = view->grab().toImage();
    if (scene.onBackdrop)
        return onBackdrop(view, window);
    if (!scene.withMenu)
        return window;

    OptionsMenu* options = view->options();
    QMenu* menu = options->optionsMenu();
    const QPoint anchor = options->mapTo(view, QPoint(options->width(), options->height()));
    menu->popup(view->mapToGlobal(QPoint(0, 0)));
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        std::fprintf(stderr, "the options menu did not open\n");
    QApplication::processEvents();
    const QImage popup = menu->grab().toImage();
    // One submenu open beside it, to show the checkmarks and the empty icon slots.
    QAction* statusEntry = options->action({QStringLiteral("Checks")});
    QMenu* submenu = statusEntry->menu();
    const QRect entryGeometry = menu->actionGeometry(statusEntry);
    submenu->popup(view->mapToGlobal(QPoint(0, 0)));
    if (!QTest::qWaitFor([submenu] { return submenu->isVisible(); }, 5000))
        std::fprintf(stderr, "the submenu did not open\n");
    QApplication::processEvents();
    const QImage subPopup = submenu->grab().toImage();
    submenu->hide();
    menu->hide();

    // The menu drops from the button, right-aligned with it, and may reach past the window.
    const qreal ratio = window.devicePixelRatio();
    const QSize popupSize = popup.size() / popup.devicePixelRatio();
    const QPoint at(anchor.x() - popupSize.width(), anchor.y() + 2);
    const QSize canvasSize(view->width(), qMax(view->height(), at.y() + popupSize.height() + 8));
    QImage canvas(canvasSize * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.drawImage(QPoint(0, 0), window);
    painter.fillRect(QRect(at + QPoint(2, 3), popupSize), QColor(0, 0, 0, 60));
    painter.drawImage(at, popup);
    const QSize subSize = subPopup.size() / subPopup.devicePixelRatio();
    const QPoint subAt(at.x() - subSize.width() + 4, at.y() + entryGeometry.y() - 4);
    painter.fillRect(QRect(subAt + QPoint(2, 3), subSize), QColor(0, 0, 0, 60));
    painter.drawImage(subAt, subPopup);
    painter.end();
    return canvas;
}

QList<Scene> scenes() {
    QList<Scene> all;
    all.append({"checking",
                [](MenuFixture& f) { f.provider->hold(Operation::authentication, true); },
                [](MenuFixture& f) { return f.provider->waiting(Operation::authentication) > 0; },
                {}});
    all.append({"loading",
                [](MenuFixture& f) { f.provider->hold(Operation::pullRequests, true); },
                [](MenuFixture& f) {
                    return f.provider->waiting(Operation::pullRequests) > 0 &&
                           f.model()->state() == PullRequestMenuModel::State::loading();
                },
                {}});
    all.append({"list", {}, loadedWithRows, {}});
    all.append(
        {"empty",
         [](MenuFixture& f) { f.provider->setPullRequests({}); },
         [](MenuFixture& f) { return f.model()->state() == PullRequestMenuModel::State::loaded(); },
         {}});
    all.append({"failed",
                [](MenuFixture& f) {
                    f.provider->setSearchFailure(QStringLiteral(
                        "GraphQL: API rate limit exceeded for user ID 583231. Try again later."));
                },
                [](MenuFixture& f) {
                    return f.model()->state().kind() == PullRequestMenuModel::State::Kind::failed;
                },
                {}});
    all.append(
        {"signed-out",
         [](MenuFixture& f) {
             f.provider->setAuthenticationStatus(
                 AuthenticationStatus::notAuthenticated(QStringLiteral(
                     "You are not logged into any GitHub hosts. To log in, run: gh auth login")));
         },
         [](MenuFixture& f) {
             return f.model()->state().kind() == PullRequestMenuModel::State::Kind::signedOut;
         },
         {}});
    all.append(
        {"unavailable",
         [](MenuFixture& f) {
             f.provider->setAuthenticationStatus(AuthenticationStatus::unavailable(QStringLiteral(
                 "GitHub CLI was not found. Install gh and make sure it is on your PATH.")));
         },
         [](MenuFixture& f) {
             return f.model()->state().kind() == PullRequestMenuModel::State::Kind::unavailable;
         },
         {}});
    all.append({"repository-picker", {}, loadedWithRows, [](MenuFixture& f) {
                    f.model()->setProjectDirectory(QStringLiteral("~/Projects"));
                    f.view()->viewState()->setShowsRepositories(true);
                }});
    all.append({"editor-progress", {}, loadedWithRows, [](MenuFixture& f) {
                    f.view()->viewState()->setEditorProgress(
                        QStringLiteral("Creating worktree for billing-2…"));
                }});
    all.append({"editor-error", {}, loadedWithRows, [](MenuFixture& f) {
                    f.view()->viewState()->setExternalActionError(QStringLiteral(
                        "Creating worktree failed (exit 128).\nfatal: 'billing-2' is already "
                        "checked out at "
                        "'/home/mona/Projects/app/.brindlecot-worktrees/billing-2'"));
                }});
    all.append({"notifications-alert", {}, loadedWithRows, [](MenuFixture& f) {
                    f.model()->setNotificationSettingsRequired(true);
                }});
    Scene menu{"options-menu", {}, loadedWithRows, {}};
    menu.withMenu = true;
    all.append(menu);

    // Keyboard focus: Tab into the list and down one row, and onto each header button.
    all.append({"focused-row", {}, loadedWithRows, [](MenuFixture& f) {
                    tabTo(f, [&f](QWidget* w) { return w == f.view()->content()->listView(); });
                    QTest::keyClick(f.view()->content()->listView(), Qt::Key_Down);
                }});
    all.append({"focused-wordmark", {}, loadedWithRows, [](MenuFixture& f) {
                    tabTo(f, [&f](QWidget* w) { return w == f.view()->header()->wordmark(); });
                }});
    all.append({"focused-options", {}, loadedWithRows, [](MenuFixture& f) {
                    tabTo(f, [&f](QWidget* w) { return w == f.view()->options(); });
                }});
    // The picker by keyboard: Tab to a repository's box and Space: it stays focused.
    all.append({"repository-picker-keyboard", {}, loadedWithRows, [](MenuFixture& f) {
                    f.view()->viewState()->setShowsRepositories(true);
                    tabTo(f,
                          [](QWidget* w) { return isCheckBoxOf(w, QStringLiteral("acme/app")); });
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                }});
    // A warning that fits the footer's free width, and one that does not.
    all.append({"footer-warning", {}, loadedWithRows, [](MenuFixture& f) {
                    failLoginItem(f, QStringLiteral("no autostart folder"));
                }});
    all.append({"footer-long-warning", {}, loadedWithRows, [](MenuFixture& f) {
                    failLoginItem(f, QStringLiteral("the autostart folder ~/.config/autostart "
                                                    "is not writable (permission denied)"));
                }});
    all.append({"three-digit-checks",
                [](MenuFixture& f) { f.provider->setPullRequests(manyChecks()); },
                loadedWithRows,
                {}});
    // The window's edge over the desktop: translucent where a compositor runs, masked where
    // none does, with the picker's dimmer and shadow reaching the edge.
    Scene translucent{"rounded-corners", {}, loadedWithRows, {}};
    translucent.compositing = true;
    translucent.onBackdrop = true;
    all.append(translucent);
    Scene translucentPicker{"rounded-corners-picker", {}, loadedWithRows, [](MenuFixture& f) {
                                f.view()->viewState()->setShowsRepositories(true);
                            }};
    translucentPicker.compositing = true;
    translucentPicker.onBackdrop = true;
    all.append(translucentPicker);
    Scene masked{"rounded-corners-masked", {}, loadedWithRows, {}};
    masked.compositing = false;
    masked.onBackdrop = true;
    all.append(masked);
    return all;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: brindlecot_screenshots <output folder>\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(output.path());

    AppFonts::registerBundledFonts();
    // A typical desktop body size, so the pictures match what a user sees.
    QFont desktop = QApplication::font();
    desktop.setPointSizeF(10);
    QApplication::setFont(desktop);

    int failures = 0;
    for (const Scene& scene : scenes()) {
        for (const bool dark : {false, true}) {
            MenuFixture::Options options;
            options.systemDark = dark;
            options.withUpdateAction = true;
            options.canCheckForUpdates = true;
            options.compositing = scene.compositing;
            MenuFixture fixture(options);
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::authenticated(QStringLiteral("mona")));
            if (scene.before)
                scene.before(fixture);
            PullRequestMenuView* view = fixture.build();
            view->setFont(TextStyles::font(AppFont::geist, TextStyle::body));
            view->show();
            if (!QTest::qWaitFor([&] { return scene.ready(fixture); }, 10000)) {
                std::fprintf(stderr, "%s: the window never reached its state\n",
                             qPrintable(scene.name));
                ++failures;
                continue;
            }
            if (scene.after)
                scene.after(fixture);
            const QString path = output.filePath(
                scene.name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            if (!render(fixture, scene).save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                ++failures;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
            // Let held operations go so the model can wind down before it is destroyed.
            fixture.provider->hold(Operation::authentication, false);
            fixture.provider->hold(Operation::pullRequests, false);
            while (fixture.provider->release(Operation::authentication) ||
                   fixture.provider->release(Operation::pullRequests)) {
            }
            QApplication::processEvents();
        }
    }
    return failures == 0 ? 0 : 1;
}
